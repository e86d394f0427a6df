// How often random bytes keep every rule of the scan, by tile count: what a person weighs a listed
// stream by, and what tells a real stream that chance bytes just before it read on through from
// a chance candidate inside a real stream.
#pragma once

#include <cstdint>
#include <optional>

// The random bytes that the table was measured on.
inline constexpr std::uint64_t ChanceMeasuredBytes = std::uint64_t{4096} << 20;

// Candidates of at least tiles tiles (and exact ones, where exact) per MiB of random bytes, as
// measured; none where the measurement met none.
std::optional<double> ChancePerMiB(std::uint32_t tiles, bool exact);

// The fewest tiles that random bytes give a candidate of less often than once in 16 MiB: chance
// bytes that begin a candidate before a real stream and read on through it add fewer tiles of
// their own than this.
std::uint32_t RareChanceTiles();
