/*
 * Computes zlib's CRC-32 over bytes of any length by feeding them in order, in pieces of at most
 * 2^30 bytes, so that each piece's count fits zlib's unsigned int.
 */
#include "Crc32.h"

#include <zlib.h>

#include <algorithm>

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    // zlib counts a piece in an unsigned int.
    constexpr std::size_t Piece = std::size_t{1} << 30;
    uLong crc = crc32(0, Z_NULL, 0);
    for (std::size_t at = 0; at < bytes.size(); at += Piece) {
        const std::size_t count = std::min(Piece, bytes.size() - at);
        crc = crc32(crc, bytes.data() + at, static_cast<uInt>(count));
    }
    return static_cast<std::uint32_t>(crc);
}
