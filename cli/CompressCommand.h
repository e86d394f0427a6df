// Packing tiles as zedrin compress does it, and what it checks of a stream before writing it.
#pragma once

#include <cstdint>
#include <span>

#include "TCODEC.h"

struct TPacked {
    TBytes Stream;
    std::uint32_t Segments;
};

// tiles: whole tiles, at most 255. smallest: the shortest stream the format allows instead of the
// window's.
TPacked PackTiles(const TBytes& tiles, bool smallest);

// Whether a fresh codec decodes packed, exactly packed.size() bytes long, back to tiles, 16 bytes a
// tile, having read every bit of the stream and nothing beyond it.
bool StreamGivesBack(const TBytes& packed, std::span<const std::uint8_t> tiles);
