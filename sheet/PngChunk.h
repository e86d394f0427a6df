// The checksum that closes every PNG chunk, over its type and data.
#pragma once

#include <cstdint>
#include <span>

inline std::uint32_t PngChunkCrc(std::span<const std::uint8_t> typeAndData) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const std::uint8_t byte : typeAndData) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}
