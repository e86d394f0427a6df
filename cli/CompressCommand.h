// What zedrin compress checks of a stream before it writes it.
#pragma once

#include <cstdint>
#include <span>

#include "TCODEC.h"

// Whether a fresh codec decodes packed, exactly packed.size() bytes long, back to tiles, 16 bytes a
// tile, having read every bit of the stream and nothing beyond it.
bool StreamGivesBack(const TBytes& packed, std::span<const std::uint8_t> tiles);
