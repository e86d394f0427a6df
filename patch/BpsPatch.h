// BPS: "BPS1", the source's size, the target's size, the metadata's size and the metadata; then
// actions until the target is whole; then the CRC-32s of the source, of the target and of the
// patch before this last one, little-endian. An action is the number ((length - 1) << 2) | kind:
// SourceRead copies from the source at the target's position, TargetRead takes length bytes from
// the patch, SourceCopy and TargetCopy move a cursor in the source or in the target made so far by
// the number (|d| << 1) | (d < 0) and copy from there.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The BPS that turns source into target, without metadata: the source's equal runs read from the
// source, the rest from the patch, and copies from the source or the target made so far where
// they take fewer bytes. The same images always give the same patch.
std::vector<std::uint8_t> MakeBps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target);

// source with patch applied. Refuses a patch made for a source of another size or CRC-32, a
// target of more than limit bytes (before anything is made), a patch cut short or going on after
// its end, an action outside its images, and a target or patch whose CRC-32 is not the one recorded.
std::vector<std::uint8_t> ApplyBps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch,
                                   std::uint64_t limit);
