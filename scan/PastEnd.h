// How far a stream runs past the bytes it was read from.
#pragma once

#include <cstdint>
#include <span>

#include "StreamRules.h"

// The bytes of facts.Length beyond data, or beyond its read window where data is longer: those
// that the decoder read as 0.
std::uint32_t BytesPastEnd(std::span<const std::uint8_t> data, const TStreamFacts& facts);
