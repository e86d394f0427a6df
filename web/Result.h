// The page's way into the libraries: plain C functions over bytes in the module's memory. Each call
// leaves its outcome in one result (bytes, numbers, a text) that the page reads before its next
// call; a refusal is the result's text with a negative return.
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "Bytes.h"

struct TResult {
    TBytes Bytes;
    std::vector<std::uint32_t> Numbers;
    std::string Text;
};

// The outcome of the last call; each call starts it afresh.
extern TResult Result;

// Leaves the refusal's text as the result; returns the negative status the page sees.
int Refuse(const std::exception& error);

inline std::span<const std::uint8_t> Given(const std::uint8_t* data, std::uint32_t size) {
    return {data, size};
}
