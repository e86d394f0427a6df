/*
 * Chooses the patch format by a file's ending, an option word or a patch's magic, then hands
 * making and applying to the IPS or BPS code. It also counts the bytes in which two images differ.
 */
#include "Patch.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "BpsPatch.h"
#include "IpsPatch.h"

namespace {

bool SameWord(std::string_view a, std::string_view b) {
    // Compares ignoring ASCII case; the cast to unsigned char keeps tolower defined for bytes
    // above 0x7F.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool BeginsWith(std::span<const std::uint8_t> bytes, std::string_view magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

}  // namespace

const char* FormatName(TPatchFormat format) { return format == TPatchFormat::Ips ? "IPS" : "BPS"; }

std::optional<TPatchFormat> PatchFormatOfName(std::string_view name) {
    // The dot must sit just before the last three letters: "rom.IPS" and ".bps" match, while "ips"
    // and "rom.xips" do not.
    if (name.size() < 4 || name[name.size() - 4] != '.') return std::nullopt;
    const std::string_view ending = name.substr(name.size() - 3);
    if (SameWord(ending, "ips")) return TPatchFormat::Ips;
    if (SameWord(ending, "bps")) return TPatchFormat::Bps;
    return std::nullopt;
}

std::optional<TPatchFormat> PatchFormatOfWord(std::string_view word) {
    // Unlike a name's ending, the word must be lower case, so "IPS" gives none.
    if (word == "ips") return TPatchFormat::Ips;
    if (word == "bps") return TPatchFormat::Bps;
    return std::nullopt;
}

std::optional<TPatchFormat> PatchFormatOfBytes(std::span<const std::uint8_t> patch) {
    // "PATCH" is tested first; the two magics share no prefix, so the order decides nothing.
    if (BeginsWith(patch, "PATCH")) return TPatchFormat::Ips;
    if (BeginsWith(patch, "BPS1")) return TPatchFormat::Bps;
    return std::nullopt;
}

std::vector<std::uint8_t> MakePatch(TPatchFormat format, std::span<const std::uint8_t> original,
                                    std::span<const std::uint8_t> changed) {
    // Any format other than Ips is made as a BPS.
    return format == TPatchFormat::Ips ? MakeIps(original, changed) : MakeBps(original, changed);
}

std::vector<std::uint8_t> ApplyPatch(std::span<const std::uint8_t> image, std::span<const std::uint8_t> patch,
                                     std::uint64_t limit) {
    const std::optional<TPatchFormat> format = PatchFormatOfBytes(patch);
    if (!format)
        throw TPatchError(TPatchRefusal::Magic,
                          "this is no IPS or BPS patch: it begins with neither \"PATCH\" nor \"BPS1\"");
    return *format == TPatchFormat::Ips ? ApplyIps(image, patch, limit) : ApplyBps(image, patch, limit);
}

std::uint64_t ChangedBytes(std::span<const std::uint8_t> original, std::span<const std::uint8_t> changed) {
    const std::size_t common = std::min(original.size(), changed.size());
    // The length difference counts in full. For "abc" and "abXde" the count starts at 2, and the
    // loop adds 1 for c against X, giving 3.
    std::uint64_t count = std::max(original.size(), changed.size()) - common;
    for (std::size_t at = 0; at < common; ++at) count += original[at] != changed[at];
    return count;
}
