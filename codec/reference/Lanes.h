// Four unsigned 32-bit numbers worked on together, one for each colour. With GCC and Clang these
// are vector registers; elsewhere, and wherever ZEDRIN_PORTABLE_LANES is defined, a plain array
// with the same few operations.
#pragma once

#include <cstdint>

#if defined(__GNUC__) && !defined(ZEDRIN_PORTABLE_LANES)

using TLanes = std::uint32_t __attribute__((vector_size(16)));

// All ones in each lane where a is greater than b, zero elsewhere.
inline TLanes GreaterMask(TLanes a, TLanes b) { return reinterpret_cast<TLanes>(a > b); }

#else

struct TLanes {
    std::uint32_t Lane[4];
    std::uint32_t& operator[](int i) { return Lane[i]; }
    std::uint32_t operator[](int i) const { return Lane[i]; }
};

#define ZEDRIN_LANEWISE(op)                                              \
    inline TLanes operator op(TLanes a, TLanes b) {                      \
        return {a[0] op b[0], a[1] op b[1], a[2] op b[2], a[3] op b[3]}; \
    }
ZEDRIN_LANEWISE(+)
ZEDRIN_LANEWISE(-)
ZEDRIN_LANEWISE(*)
ZEDRIN_LANEWISE(&)
ZEDRIN_LANEWISE(|)
#undef ZEDRIN_LANEWISE

inline TLanes operator~(TLanes a) { return {~a[0], ~a[1], ~a[2], ~a[3]}; }
inline TLanes& operator+=(TLanes& a, TLanes b) { return a = a + b; }
inline TLanes& operator-=(TLanes& a, TLanes b) { return a = a - b; }

inline TLanes GreaterMask(TLanes a, TLanes b) {
    return {0u - (a[0] > b[0]), 0u - (a[1] > b[1]), 0u - (a[2] > b[2]), 0u - (a[3] > b[3])};
}

#endif

// Lane by lane: whenTrue where mask is all ones, otherwise whenFalse.
inline TLanes Select(TLanes mask, TLanes whenTrue, TLanes whenFalse) {
    return (whenTrue & mask) | (whenFalse & ~mask);
}

inline std::uint32_t SumOfLanes(TLanes a) { return a[0] + a[1] + a[2] + a[3]; }
