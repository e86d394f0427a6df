#include "TilePlanes.h"

#include <bit>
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

namespace {

// Bit 0 of each of eight bytes gathered into one byte, the byte at the lowest address into bit 7:
// the multiplier moves bit 8 x to bit 63 - x, and no two bits meet there.
std::uint8_t GatherLowBits(std::uint64_t bytes) {
    return static_cast<std::uint8_t>(((bytes & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
}

}  // namespace

void PixelsToPlanes(std::span<const std::uint8_t, 64> pixels, std::span<std::uint8_t, 16> planar) {
    for (int r = 0; r < 8; ++r) {
        std::uint64_t row = 0;  // column x in byte x (from the lowest), whatever the machine's byte order
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&row, pixels.data() + 8 * r, 8);
        } else {
            for (int x = 0; x < 8; ++x) row |= static_cast<std::uint64_t>(pixels[8 * r + x]) << (8 * x);
        }
        planar[r] = GatherLowBits(row);
        planar[8 + r] = GatherLowBits(row >> 1);
    }
}
