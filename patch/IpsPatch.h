// IPS: "PATCH", records, "EOF", and an optional size after it. A record is a 3-byte offset and a
// 2-byte size, big-endian, and that many bytes; a size of 0 makes it a run, a 2-byte count and
// the byte to repeat. The 3-byte size after "EOF" cuts the image to that size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Offsets are 24 bits, so an IPS reaches the first 16 MiB of an image and no further.
inline constexpr std::uint64_t IpsMaxImageBytes = std::uint64_t{1} << 24;

// No record may begin here: its offset would read as "EOF".
inline constexpr std::uint32_t IpsEofOffset = 0x454F46;

// The IPS that turns original into changed: runs of one byte as run records where that is
// shorter, records of at most 65,535 bytes, none at IpsEofOffset, and the size after "EOF" when
// changed is shorter. Refuses (IpsTooLarge) an image past IpsMaxImageBytes.
std::vector<std::uint8_t> MakeIps(std::span<const std::uint8_t> original,
                                  std::span<const std::uint8_t> changed);

// image with patch applied; a record past the image's end lengthens it, the bytes between set to
// 0. Refuses a patch cut short, one that goes on after "EOF" (other than a size), and one that
// would make an image of more than limit bytes (before it is made).
std::vector<std::uint8_t> ApplyIps(std::span<const std::uint8_t> image, std::span<const std::uint8_t> patch,
                                   std::uint64_t limit);
