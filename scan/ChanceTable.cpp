#include "ChanceTable.h"

#include <array>

namespace {

// Measured by bench/ChanceTable.cpp (zedrin_chance_table 4096 1): 4 GiB of random bytes, seed 1,
// every offset that keeps the rules at a least tile count of 1, counted whether the listing would
// hide it or not. Entry t - 1 counts the candidates of at least t tiles.
constexpr std::array<std::uint32_t, 31> EveryCandidate = {
    448006, 318158, 195029, 114977, 66731, 39002, 22579, 13050, 7648, 4501, 2654, 1519, 882, 510, 282, 179,
    106,    58,     35,     21,     12,    6,     2,     2,     2,    2,    2,    2,    2,   1,   1,
};
constexpr std::array<std::uint32_t, 31> ExactCandidate = {
    235779, 155943, 88654, 48344, 25841, 13962, 7396, 4005, 2177, 1201, 640, 360, 189, 106, 50, 31,
    18,     10,     6,     4,     3,     2,     1,    1,    1,    1,    1,   1,   1,   1,   1,
};

constexpr double MiB = 1 << 20;

}  // namespace

std::optional<double> ChancePerMiB(std::uint32_t tiles, bool exact) {
    const auto& table = exact ? ExactCandidate : EveryCandidate;
    if (tiles == 0 || tiles > table.size()) return std::nullopt;
    return table[tiles - 1] * MiB / static_cast<double>(ChanceMeasuredBytes);
}

std::uint32_t RareChanceTiles() {
    constexpr std::uint64_t RareBytes = std::uint64_t{16} << 20;
    std::uint32_t tiles = 1;
    while (tiles <= EveryCandidate.size() && EveryCandidate[tiles - 1] * RareBytes >= ChanceMeasuredBytes)
        ++tiles;
    return tiles;
}
