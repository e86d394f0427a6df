// Eight unsigned 16-bit numbers worked on together, one for each of eight consecutive segment ends.
// With GCC and Clang these are vector registers (SSE2 on x86-64); elsewhere, and wherever
// ZEDRIN_PORTABLE_LANES is defined, a plain array with the same few operations and the same results.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && !defined(ZEDRIN_PORTABLE_LANES)

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using TWideLanes = std::uint16_t __attribute__((vector_size(16)));

inline TWideLanes WideSplat(std::uint16_t value) {
    return TWideLanes{value, value, value, value, value, value, value, value};
}
// All ones in each lane where a is greater than b, zero elsewhere.
inline TWideLanes WideGreaterMask(TWideLanes a, TWideLanes b) { return reinterpret_cast<TWideLanes>(a > b); }
inline TWideLanes WideEqualMask(TWideLanes a, TWideLanes b) { return reinterpret_cast<TWideLanes>(a == b); }
// The greater of a and b in each lane, for numbers below 32768: compared as signed numbers, which
// SSE2 has a single instruction for.
inline TWideLanes WideMaxBelowHalf(TWideLanes a, TWideLanes b) {
#if defined(__SSE2__)
    return reinterpret_cast<TWideLanes>(
        _mm_max_epi16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
#else
    using TSigned = std::int16_t __attribute__((vector_size(16)));
    const TSigned sa = reinterpret_cast<TSigned>(a);
    const TSigned sb = reinterpret_cast<TSigned>(b);
    const TSigned greater = sa > sb;
    return reinterpret_cast<TWideLanes>((sa & greater) | (sb & ~greater));
#endif
}

#else

struct TWideLanes {
    std::uint16_t Lane[8];
    std::uint16_t& operator[](int i) { return Lane[i]; }
    std::uint16_t operator[](int i) const { return Lane[i]; }
};

#define ZEDRIN_WIDE_LANEWISE(op)                                                                    \
    inline TWideLanes operator op(TWideLanes a, TWideLanes b) {                                     \
        TWideLanes r;                                                                               \
        for (int i = 0; i < 8; ++i) r.Lane[i] = static_cast<std::uint16_t>(a.Lane[i] op b.Lane[i]); \
        return r;                                                                                   \
    }
ZEDRIN_WIDE_LANEWISE(+)
ZEDRIN_WIDE_LANEWISE(-)
ZEDRIN_WIDE_LANEWISE(*)
ZEDRIN_WIDE_LANEWISE(&)
ZEDRIN_WIDE_LANEWISE(|)
#undef ZEDRIN_WIDE_LANEWISE

inline TWideLanes operator~(TWideLanes a) {
    TWideLanes r;
    for (int i = 0; i < 8; ++i) r.Lane[i] = static_cast<std::uint16_t>(~a.Lane[i]);
    return r;
}
inline TWideLanes& operator+=(TWideLanes& a, TWideLanes b) { return a = a + b; }

inline TWideLanes WideSplat(std::uint16_t value) {
    TWideLanes r;
    for (std::uint16_t& lane : r.Lane) lane = value;
    return r;
}
inline TWideLanes WideGreaterMask(TWideLanes a, TWideLanes b) {
    TWideLanes r;
    for (int i = 0; i < 8; ++i) r.Lane[i] = a.Lane[i] > b.Lane[i] ? 0xFFFF : 0;
    return r;
}
inline TWideLanes WideEqualMask(TWideLanes a, TWideLanes b) {
    TWideLanes r;
    for (int i = 0; i < 8; ++i) r.Lane[i] = a.Lane[i] == b.Lane[i] ? 0xFFFF : 0;
    return r;
}
inline TWideLanes WideMaxBelowHalf(TWideLanes a, TWideLanes b) {
    TWideLanes r;
    for (int i = 0; i < 8; ++i) r.Lane[i] = a.Lane[i] > b.Lane[i] ? a.Lane[i] : b.Lane[i];
    return r;
}

#endif

// Eight consecutive numbers of an array, from p on.
inline TWideLanes WideLoad(const std::uint16_t* p) {
    TWideLanes r;
    std::memcpy(&r, p, sizeof r);
    return r;
}

// The eight lanes into eight consecutive numbers of an array, from p on.
inline void WideStore(TWideLanes lanes, std::uint16_t* p) { std::memcpy(p, &lanes, sizeof lanes); }

// Whether every lane of mask is all ones.
inline bool WideAllSet(TWideLanes mask) {
    std::uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] & halves[1]) == ~std::uint64_t{0};
}

// Lane by lane: whenTrue where mask is all ones, otherwise whenFalse.
inline TWideLanes WideSelect(TWideLanes mask, TWideLanes whenTrue, TWideLanes whenFalse) {
    return (whenTrue & mask) | (whenFalse & ~mask);
}
