// What every fuzz target shares: the entry point that libFuzzer and the replay program both call,
// and the check that turns a broken invariant into abort(), so that the fuzzer keeps the input and
// a replaying test fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

[[noreturn]] inline void BrokenInvariant(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: broken invariant: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

#define ZEDRIN_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : BrokenInvariant(#condition, __FILE__, __LINE__))
