// Resizing the byte arrays that the commands keep from one command to the next.
#pragma once

#include <cstdint>
#include <vector>

// New bytes are zero; a negative length raises "Range check error" and leaves the array as it was.
void ResizeBytes(std::vector<std::uint8_t>& bytes, std::int64_t length);
