/*
 * Reads the packed stream MSB first through a 32-bit buffer: the low 16 bits hold fetched, unread
 * bits, and each bit read shifts one into the upper half that ReadBits returns. ReadSlot0 builds
 * on it.
 */
#include "BitReader.h"

#include <cstddef>

#include "PackedFormat.h"

namespace {

std::uint8_t FetchByte(const TCODEC& codec, std::uint32_t pos) {
    return pos < codec.PackedData.size() ? codec.PackedData[pos] : 0;
}

}  // namespace

std::uint16_t ReadBits(TCODEC& codec, std::uint8_t n) {
    // Drops the bits returned by the previous call, keeping only the pending ones.
    codec.BitBuffer &= 0xFFFFu;
    for (std::uint8_t i = 0; i < n; ++i) {
        if (codec.BitCount == 0) {
            codec.BitBuffer |= static_cast<std::uint32_t>(FetchByte(codec, codec.PackedPos)) << 8;
            codec.PackedPos += 1;
            codec.BitBuffer |= FetchByte(codec, codec.PackedPos);
            codec.PackedPos += 1;
            codec.BitCount = 16;
        }
        codec.BitBuffer <<= 1;
        codec.BitCount -= 1;
    }
    return static_cast<std::uint16_t>(codec.BitBuffer >> 16);
}

void ReadSlot0(TCODEC& codec, std::uint8_t c) {
    using namespace PackedFormat;
    std::uint32_t code = 0;
    std::uint8_t rank = NoSlot;
    // Lengthens the code one bit at a time until RankOfSlot0Code recognises it.
    for (std::uint32_t len = 1; rank == NoSlot && len <= MaxPixelCodeBits; ++len) {
        code = code << 1 | ReadBits(codec, 1);
        rank = RankOfSlot0Code(code, len);
    }
    codec.Succ[0][c].Color = OtherColors[c][rank];
}

TBytes ColorsOf(std::uint8_t colorSet) {
    // Always four entries; past the set's members they stay 0.
    TBytes members(4, 0);
    std::size_t next = 0;
    for (std::uint8_t c = 0; c < 4; ++c)
        if (colorSet & (1u << c)) members[next++] = c;
    return members;
}
