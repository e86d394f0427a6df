#include "TilePlanes.h"

void PlanesToPixels(std::span<const std::uint8_t, 16> planar, std::span<std::uint8_t, 64> pixels) {
    for (int r = 0; r < 8; ++r) {
        for (int x = 0; x < 8; ++x) {
            const int low = (planar[r] >> (7 - x)) & 1;
            const int high = (planar[8 + r] >> (7 - x)) & 1;
            pixels[8 * r + x] = static_cast<std::uint8_t>(2 * high + low);
        }
    }
}

void PixelsToPlanes(std::span<const std::uint8_t, 64> pixels, std::span<std::uint8_t, 16> planar) {
    for (int r = 0; r < 8; ++r) {
        std::uint8_t low = 0;
        std::uint8_t high = 0;
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t pixel = pixels[8 * r + x];
            low |= static_cast<std::uint8_t>((pixel & 1) << (7 - x));
            high |= static_cast<std::uint8_t>(((pixel >> 1) & 1) << (7 - x));
        }
        planar[r] = low;
        planar[8 + r] = high;
    }
}
