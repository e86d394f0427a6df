// CRC-32 as BPS records it (the one of zlib, PNG and zip): CRC-32 of "123456789" is $CBF43926.
#pragma once

#include <cstdint>
#include <span>

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);
