// Eight unsigned 16-bit numbers worked on together, one for each of eight consecutive segment ends.
// With GCC and Clang these are vector registers (SSE2 on x86-64); elsewhere, and wherever
// ZEDRIN_PORTABLE_LANES is defined, a plain array with the same few operations and the same results.
#pragma once

#include <bit>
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

// The eight bytes of a word, from its lowest, as eight lanes.
inline TWideLanes WideFromBytes(std::uint64_t bytes) {
#if defined(__GNUC__) && !defined(ZEDRIN_PORTABLE_LANES)
    using TByteLanes = std::uint8_t __attribute__((vector_size(8)));
    TByteLanes lanes;
    std::memcpy(&lanes, &bytes, sizeof lanes);
    if constexpr (std::endian::native == std::endian::big)
        lanes = __builtin_shufflevector(lanes, lanes, 7, 6, 5, 4, 3, 2, 1, 0);
    return __builtin_convertvector(lanes, TWideLanes);
#else
    TWideLanes r;
    for (int i = 0; i < 8; ++i) r.Lane[i] = static_cast<std::uint16_t>(bytes >> (8 * i) & 0xFF);
    return r;
#endif
}

// rows[k] lane i := rows[i] lane k, as eight rows of eight numbers are turned into eight columns.
inline void WideTranspose(TWideLanes (&rows)[8]) {
#if defined(__GNUC__) && !defined(ZEDRIN_PORTABLE_LANES)
    const auto pairLow = [](TWideLanes a, TWideLanes b) {
        return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
    };
    const auto pairHigh = [](TWideLanes a, TWideLanes b) {
        return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
    };
    const auto twoLow = [](TWideLanes a, TWideLanes b) {
        return __builtin_shufflevector(a, b, 0, 1, 8, 9, 2, 3, 10, 11);
    };
    const auto twoHigh = [](TWideLanes a, TWideLanes b) {
        return __builtin_shufflevector(a, b, 4, 5, 12, 13, 6, 7, 14, 15);
    };
    const auto fourLow = [](TWideLanes a, TWideLanes b) {
        return __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11);
    };
    const auto fourHigh = [](TWideLanes a, TWideLanes b) {
        return __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15);
    };
    const TWideLanes t0 = pairLow(rows[0], rows[1]), t1 = pairHigh(rows[0], rows[1]);
    const TWideLanes t2 = pairLow(rows[2], rows[3]), t3 = pairHigh(rows[2], rows[3]);
    const TWideLanes t4 = pairLow(rows[4], rows[5]), t5 = pairHigh(rows[4], rows[5]);
    const TWideLanes t6 = pairLow(rows[6], rows[7]), t7 = pairHigh(rows[6], rows[7]);
    const TWideLanes u0 = twoLow(t0, t2), u1 = twoHigh(t0, t2), u2 = twoLow(t1, t3), u3 = twoHigh(t1, t3);
    const TWideLanes u4 = twoLow(t4, t6), u5 = twoHigh(t4, t6), u6 = twoLow(t5, t7), u7 = twoHigh(t5, t7);
    rows[0] = fourLow(u0, u4);
    rows[1] = fourHigh(u0, u4);
    rows[2] = fourLow(u1, u5);
    rows[3] = fourHigh(u1, u5);
    rows[4] = fourLow(u2, u6);
    rows[5] = fourHigh(u2, u6);
    rows[6] = fourLow(u3, u7);
    rows[7] = fourHigh(u3, u7);
#else
    const TWideLanes given[8] = {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7]};
    for (int k = 0; k < 8; ++k)
        for (int i = 0; i < 8; ++i) rows[k].Lane[i] = given[i].Lane[k];
#endif
}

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
