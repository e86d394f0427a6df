// The scan's quick way to the first rule that the candidate at each offset of an image breaks: the
// same rule as CheckStream reading each candidate alone until it breaks one, in a fraction of the time.
#pragma once

#include <cstdint>
#include <span>

// Offsets with fewer bytes than this after them are read by CheckStream alone: the quick reader
// reads eight bytes at a time without looking for the end, and a stream of at most 255 tiles, read
// a word past its last bit, stays well inside this.
inline constexpr std::uint64_t QuickMarginBytes = 8 * 1024;

// rules[i] receives the rule that the candidate at offset from + i breaks first (0 when it keeps
// every rule), as CheckStream(image.subspan(from + i), minTiles, TReadDepth::UntilBroken) gives
// it; rules holds to - from bytes.
void JudgeOffsets(std::span<const std::uint8_t> image, std::uint64_t from, std::uint64_t to,
                  std::uint32_t minTiles, std::span<std::uint8_t> rules);
