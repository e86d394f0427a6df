// The packed stream's sizes and code tables, in one place: the decoder, the coder, the pricer and
// the stream rules all read them from here.
#pragma once

#include <array>
#include <cstdint>

namespace PackedFormat {

inline constexpr std::uint32_t TileBytes = 16;     // one planar tile
inline constexpr std::uint32_t MaxTiles = 255;     // the tile count has 8 bits
inline constexpr std::uint32_t MaxTileBits = 211;  // the costliest tile, table header included
inline constexpr std::uint32_t TileCountBits = 8;
inline constexpr std::uint32_t ReadWindowBytes = 16383;  // longest read window, capacity of decoded tiles
inline constexpr std::uint32_t ColorBits = 2;            // a row's first pixel, sent whole
inline constexpr std::uint32_t SuccessorCountBits = 2;   // a header entry's number of successors

// The longest stream that tileCount tiles can give, in whole bytes: (8 + 211 N) bits rounded up.
constexpr std::uint32_t MaxPackedBytes(std::uint32_t tileCount) {
    return (TileCountBits + MaxTileBits * tileCount + 7) / 8;
}

// A code of the stream, right-aligned, and its length in bits.
struct TCode {
    std::uint8_t Code;
    std::uint8_t Len;
};

// The three colours other than c, ascending: the lowest, the middle and the highest other colour.
inline constexpr std::uint8_t OtherColors[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};

// A header entry's slot-0 code names one of the other colours of its colour by rank: the lowest
// gets 1, the middle 00, the highest 01.
inline constexpr TCode Slot0CodeByRank[3] = {{1, 1}, {0, 2}, {1, 2}};

// For a current colour c and a target t: the slot-0 code naming t relative to c ({0, 0} for t = c).
constexpr std::array<std::array<TCode, 4>, 4> MakeSlot0Codes() {
    std::array<std::array<TCode, 4>, 4> codes{};
    for (std::uint32_t c = 0; c < 4; ++c)
        for (std::uint32_t rank = 0; rank < 3; ++rank) codes[c][OtherColors[c][rank]] = Slot0CodeByRank[rank];
    return codes;
}
inline constexpr std::array<std::array<TCode, 4>, 4> Slot0Codes = MakeSlot0Codes();

// A row's table flag, and a pixel's code: a pixel that keeps the current colour, when that colour
// has successors, sends StayCode; one that changes it sends the code of the successor's slot, by
// the colour's number of successors. A colour without successors is followed by nothing else, so
// the rest of its row is sent as no bits at all.
inline constexpr TCode StayCode = {1, 1};
inline constexpr TCode SlotCodes[4][3] = {
    {},
    {{0, 1}},
    {{0, 2}, {1, 2}},
    {{1, 2}, {0, 3}, {1, 3}},
};
inline constexpr std::uint32_t MaxPixelCodeBits = 3;

// The slot that a pixel code names among the slots of a colour of count successors, StaySlot for
// StayCode, or NoSlot: given as the code read so far and its length, when it is whole.
inline constexpr std::uint8_t StaySlot = 3;
inline constexpr std::uint8_t NoSlot = 0xFF;
constexpr std::uint8_t SlotOfPixelCode(std::uint32_t count, std::uint32_t code, std::uint32_t len) {
    if (count == 0) return NoSlot;
    if (len == StayCode.Len && code == StayCode.Code) return StaySlot;
    for (std::uint32_t slot = 0; slot < count; ++slot)
        if (SlotCodes[count][slot].Len == len && SlotCodes[count][slot].Code == code)
            return static_cast<std::uint8_t>(slot);
    return NoSlot;
}

// The rank among the other colours that a slot-0 code names, or NoSlot while it is not whole.
constexpr std::uint8_t RankOfSlot0Code(std::uint32_t code, std::uint32_t len) {
    for (std::uint32_t rank = 0; rank < 3; ++rank)
        if (Slot0CodeByRank[rank].Len == len && Slot0CodeByRank[rank].Code == code)
            return static_cast<std::uint8_t>(rank);
    return NoSlot;
}

// The whole code that the bits of a window, the first in its top bit, begin with, found by
// reading them one at a time as the decoder does: what it names and how many bits it took.
struct TLeadingCode {
    std::uint8_t Named;
    std::uint8_t Len;
};
template <typename TNamer>
constexpr TLeadingCode LeadingCode(std::uint32_t window, std::uint32_t width, TNamer named) {
    std::uint32_t code = 0;
    for (std::uint32_t len = 1; len <= width; ++len) {
        code = code << 1 | ((window >> (width - len)) & 1);
        const std::uint8_t found = named(code, len);
        if (found != NoSlot) return {found, static_cast<std::uint8_t>(len)};
    }
    return {NoSlot, 0};
}

}  // namespace PackedFormat
