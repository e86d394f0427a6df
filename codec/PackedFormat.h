// Sizes of the packed stream and of the tiles it carries, in one place.
#pragma once

#include <cstdint>

namespace PackedFormat {

inline constexpr std::uint32_t TileBytes = 16;        // one planar tile
inline constexpr std::uint32_t MaxTiles = 255;        // the tile count has 8 bits
inline constexpr std::uint32_t MaxTileBits = 211;     // the costliest tile, table header included
inline constexpr std::uint32_t TileCountBits = 8;
inline constexpr std::uint32_t ReadWindowBytes = 16383;  // longest read window, capacity of decoded tiles

// The longest stream that tileCount tiles can give, in whole bytes: (8 + 211 N) bits rounded up.
constexpr std::uint32_t MaxPackedBytes(std::uint32_t tileCount) {
    return (TileCountBits + MaxTileBits * tileCount + 7) / 8;
}

}  // namespace PackedFormat
