/*
 * Recognises a PNG by its signature or its name, explains a nearly right signature by the transfer
 * damage that causes it, parses and prints palette colours, checks a column count, and picks the
 * colour of places without a tile. The functions keep no state and share only the signature table
 * and TryParseColor, so they may be called in any order.
 */
#include "PngSheet.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "OffsetText.h"

namespace {

constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Six digits, taken whole or not at all.
bool TryParseColor(std::string_view text, std::uint32_t& rgb) {
    // Paint programs show colours as #RRGGBB, and our own messages do too.
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    // After an optional '#', exactly six hex digits are needed: "#12345" and "1234567" both fail,
    // and rgb then keeps its old value.
    if (text.size() != 6) return false;
    std::uint32_t value = 0;
    for (const char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0) return false;
        // Each digit shifts the value four bits up, so "A0B0C0" gives 0xA0B0C0.
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    rgb = value;
    return true;
}

}  // namespace

bool LooksLikePng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= PngSignature.size() &&
           std::equal(PngSignature.begin(), PngSignature.end(), bytes.begin());
}

bool NamedAsPng(std::string_view name) {
    constexpr std::string_view Ending = ".png";
    // A name shorter than ".png" cannot end in it; otherwise only the last four characters are
    // lowered and compared, so "TILES.PNG" matches.
    if (name.size() < Ending.size()) return false;
    return std::equal(
        Ending.begin(), Ending.end(), name.end() - static_cast<std::ptrdiff_t>(Ending.size()),
        [](char ending, char c) { return std::tolower(static_cast<unsigned char>(c)) == ending; });
}

bool AgreesWithPngSignature(std::span<const std::uint8_t> bytes) {
    // Only the shorter length is compared: empty bytes agree, and of a longer input just the first
    // eight bytes count.
    const std::size_t common = std::min(bytes.size(), PngSignature.size());
    return std::equal(PngSignature.begin(), PngSignature.begin() + static_cast<std::ptrdiff_t>(common),
                      bytes.begin());
}

const char* PngSignatureDamage(std::span<const std::uint8_t> bytes) {
    if (LooksLikePng(bytes)) return nullptr;
    const std::string text(
        bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), 12)));
    // Only the top bit gone, the rest of the signature as it was: planar tiles rarely begin so.
    if (text.starts_with("\x09PNG\r\n\x1A\n"))
        return "its first byte lost its top bit, as a 7-bit transfer does";
    // Passing this test guarantees at least four bytes, so the substr below cannot throw.
    if (!text.starts_with("\x89PNG")) return nullptr;
    std::string ends = text.substr(4, 6);
    // With every CR removed, a CR lost from the signature and a CR added before an LF leave the
    // same bytes, so one pattern covers both.
    std::erase(ends, '\r');
    if (ends.starts_with("\n\x1A\n") || ends.starts_with("\n\x1A\r") || ends.starts_with("\n\n\x1A"))
        return "its line ends changed, as a transfer in text mode changes them";
    return nullptr;
}

bool TryParsePalette(std::string_view text, std::array<std::uint32_t, 4>& palette) {
    std::array<std::uint32_t, 4> parsed{};
    for (std::size_t c = 0; c < parsed.size(); ++c) {
        const std::size_t comma = text.find(',');
        const bool last = c + 1 == parsed.size();
        // A comma must follow each of the first three colours and none may follow the fourth:
        // "A,B,C" fails at its third colour, and a fifth colour makes the fourth fail.
        if (last != (comma == std::string_view::npos)) return false;
        if (!TryParseColor(text.substr(0, comma), parsed[c])) return false;
        if (!last) text.remove_prefix(comma + 1);
    }
    palette = parsed;
    return true;
}

void CheckSheetColumns(std::int64_t columns) {
    // The count is signed and 64-bit, so a negative or oversized value is printed in the message
    // as it was given.
    if (columns < 1 || columns > MaxSheetColumns)
        throw TSheetError("a sheet has 1 to " + std::to_string(MaxSheetColumns) + " columns, not " +
                          std::to_string(columns));
}

std::string InvalidPaletteText(std::string_view text) {
    return "invalid palette '" + std::string(text) + "': give four colours as RRGGBB,RRGGBB,RRGGBB,RRGGBB";
}

std::string ColorText(std::uint32_t rgb) {
    char text[8];
    // Masking to 24 bits keeps the output at '#' and six digits, which with the terminator fill
    // the eight bytes; 0x12AB prints as #0012AB.
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

std::uint32_t NoTileColorOf(const std::array<std::uint32_t, 4>& palette) {
    constexpr std::uint32_t candidates[] = {0xFF00FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0x0000FF, 0xFFFF00};
    const auto distance = [](std::uint32_t a, std::uint32_t b) {
        std::int64_t sum = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::int64_t d = std::int64_t{a >> shift & 0xFF} - std::int64_t{b >> shift & 0xFF};
            sum += d * d;
        }
        return sum;
    };
    std::uint32_t best = candidates[0];
    // Starting below any distance makes the first candidate win even when it equals a palette
    // colour; the strict comparison keeps the earlier candidate on a tie.
    std::int64_t bestNearest = -1;
    for (const std::uint32_t candidate : candidates) {
        std::int64_t nearest = INT64_MAX;
        for (const std::uint32_t color : palette) nearest = std::min(nearest, distance(candidate, color));
        if (nearest > bestNearest) {
            best = candidate;
            bestNearest = nearest;
        }
    }
    return best;
}
