// Planar tiles, as tiles come in and go out, and pixel tiles, as the coder and the decoder see them.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

// 64 colours, one a byte, row-major: byte 8 * r + x is the pixel of row r, column x.
using TPixelTile = std::array<std::uint8_t, 64>;

// The eight pixels of a row from row on as one word: two rows are equal exactly when their words
// are, and a call of the library's memcmp would cost more than the comparison.
inline std::uint64_t RowWord(const std::uint8_t* row) {
    std::uint64_t word;
    std::memcpy(&word, row, sizeof word);
    return word;
}

void PlanesToPixels(std::span<const std::uint8_t, 16> planar, std::span<std::uint8_t, 64> pixels);
void PixelsToPlanes(std::span<const std::uint8_t, 64> pixels, std::span<std::uint8_t, 16> planar);
