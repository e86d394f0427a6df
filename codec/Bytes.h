// The growable byte array in which buffers pass between the front ends and the codec.
#pragma once

#include <cstdint>
#include <vector>

using TBytes = std::vector<std::uint8_t>;
