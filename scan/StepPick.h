// The step table of the colour that the last pixel step named, picked from the four colours' tables
// without a branch. Random bytes name each colour as often as the others, so a branch here would
// mispredict every other pixel, and compilers turn a plain choice between values into one. On
// x86-64 with GCC or Clang the pick is two conditional moves that the compiler must keep; elsewhere,
// and wherever ZEDRIN_PORTABLE_LANES is defined, the table is looked up in memory, with the same
// result.
#pragma once

#include <cstdint>

// One colour's steps, a byte for each value of the next three bits of a row: the step's code
// length in the low six bits, which makes the byte itself the count to shift the row's bits by,
// and the colour it names in the top two.
inline constexpr std::uint32_t StepColorShift = 6;
inline constexpr std::uint64_t StepLenMask = (1u << StepColorShift) - 1;

struct TStepTables {
    std::uint64_t Of[4];  // by colour
};

inline std::uint64_t StepsAfter(std::uint64_t step, const TStepTables& tables) {
#if defined(__GNUC__) && defined(__x86_64__) && !defined(ZEDRIN_PORTABLE_LANES)
    static_assert(StepColorShift == 6, "the colour's two bits are tested as 0x40 and 0x80");
    std::uint64_t low = tables.Of[0];
    std::uint64_t high = tables.Of[2];
    asm("testb $0x40, %b[step]\n\t"
        "cmovnz %[of1], %[low]\n\t"
        "cmovnz %[of3], %[high]\n\t"
        "testb $0x80, %b[step]\n\t"
        "cmovnz %[high], %[low]"
        : [low] "+&r"(low), [high] "+&r"(high)
        : [step] "q"(step), [of1] "rm"(tables.Of[1]), [of3] "rm"(tables.Of[3])
        : "cc");
    return low;
#else
    return tables.Of[(step >> StepColorShift) & 3];
#endif
}
