#include "TilePlanes.h"

#include <cstring>

namespace {

// The eight bits of a plane byte spread to the low bits of eight bytes, the first pixel (bit 7)
// in the byte at the lowest address.
struct TSpread {
    std::uint8_t Bytes[256][8];
};
constexpr TSpread MakeSpread() {
    TSpread spread{};
    for (int value = 0; value < 256; ++value)
        for (int x = 0; x < 8; ++x)
            spread.Bytes[value][x] = static_cast<std::uint8_t>((value >> (7 - x)) & 1);
    return spread;
}
constexpr TSpread Spread = MakeSpread();

}  // namespace

void PlanesToPixels(std::span<const std::uint8_t, 16> planar, std::span<std::uint8_t, 64> pixels) {
    for (int r = 0; r < 8; ++r) {
        std::uint64_t low;
        std::uint64_t high;
        std::memcpy(&low, Spread.Bytes[planar[r]], 8);
        std::memcpy(&high, Spread.Bytes[planar[8 + r]], 8);
        const std::uint64_t row = low | high << 1;  // no carry: every byte holds 0 or 1 before
        std::memcpy(pixels.data() + 8 * r, &row, 8);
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
