// Planar tiles, as tiles come in and go out, and pixel tiles, as the coder and the decoder see them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// 64 colours, one a byte, row-major: byte 8 * r + x is the pixel of row r, column x.
using TPixelTile = std::array<std::uint8_t, 64>;

void PlanesToPixels(std::span<const std::uint8_t, 16> planar, std::span<std::uint8_t, 64> pixels);
void PixelsToPlanes(std::span<const std::uint8_t, 64> pixels, std::span<std::uint8_t, 16> planar);
