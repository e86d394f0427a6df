/*
 * Measures how many bytes of a stream's length fall beyond the data it could read.
 */
#include "PastEnd.h"

#include <algorithm>

std::uint32_t BytesPastEnd(std::span<const std::uint8_t> data, const TStreamFacts& facts) {
    const std::size_t window = std::min<std::size_t>(data.size(), PackedFormat::ReadWindowBytes);
    // For example, 100 bytes of data and Length 103 give 3, and a Length within the window gives
    // 0.
    return facts.Length > window ? facts.Length - static_cast<std::uint32_t>(window) : 0;
}
