// Decoding and packing as a fresh run of the program does them, whatever ran before.
#pragma once

#include <cstdint>
#include <span>

#include "Codec.h"

// The stream at the start of bytes, decoded from the row that a fresh run of the program starts
// with, so that it gives the same tiles whatever was decoded before it.
TDecodedStream DecodeFresh(std::span<const std::uint8_t> bytes);
// The tiles packed from a fresh row state, as a fresh run of the program packs them.
TPacked PackFresh(std::span<const std::uint8_t> tiles, TPacking packing);
