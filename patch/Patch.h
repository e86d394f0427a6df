// Patches of either format, as the front ends make and apply them: the format by a file's ending
// or a word, the format of a patch by its magic, and what a patch changes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "PatchError.h"

enum class TPatchFormat { Ips, Bps };

// The largest image a patch may make; a cartridge image is a few MiB at the most.
inline constexpr std::uint64_t MaxPatchedImageBytes = std::uint64_t{1} << 30;

// "IPS" or "BPS".
const char* FormatName(TPatchFormat format);

// By a name's ending, ".ips" or ".bps" in either case; none for any other.
std::optional<TPatchFormat> PatchFormatOfName(std::string_view name);
// "ips" or "bps", as an option gives the format; none for any other word.
std::optional<TPatchFormat> PatchFormatOfWord(std::string_view word);
// By the patch's magic; none for bytes that are neither.
std::optional<TPatchFormat> PatchFormatOfBytes(std::span<const std::uint8_t> patch);

// The patch of format that turns original into changed.
std::vector<std::uint8_t> MakePatch(TPatchFormat format, std::span<const std::uint8_t> original,
                                    std::span<const std::uint8_t> changed);

// image with patch applied, of either format, told by its magic (Magic refused otherwise); an image
// of more than limit bytes is refused before it is made.
std::vector<std::uint8_t> ApplyPatch(std::span<const std::uint8_t> image, std::span<const std::uint8_t> patch,
                                     std::uint64_t limit = MaxPatchedImageBytes);

// The bytes of original that changed differs in: those of their common length that are not
// equal, and those by which one is longer.
std::uint64_t ChangedBytes(std::span<const std::uint8_t> original, std::span<const std::uint8_t> changed);
