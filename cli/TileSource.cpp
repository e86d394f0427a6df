#include "TileSource.h"

#include <algorithm>
#include <cctype>

#include "CliSupport.h"
#include "PackedFormat.h"
#include "TileLimit.h"

namespace {

constexpr std::size_t SignatureBytes = 8;
// Far above any sheet of MaxSheetTiles tiles, as paint programs save them, metadata and all.
constexpr std::uint64_t MaxSheetFileBytes = 16 << 20;

std::string TooManyTiles(const TInputFile& input, const std::string& count, std::uint32_t maxTiles,
                         const char* limitText) {
    return TooManyTilesText(input.Title(), count, maxTiles, limitText);
}

bool NamedAsPng(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ending = name.substr(name.size() - 4);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending == ".png";
}

// The PNG signature was made to show these damages: its line ends changed one way or the other,
// or its first byte's top bit cleared.
const char* SignatureDamage(const TBytes& start) {
    const std::string text(start.begin(), start.end());
    if (text.size() >= 4 && text[0] == '\x09' && text.compare(1, 3, "PNG") == 0)
        return "its first byte lost its top bit, as a 7-bit transfer does";
    if (text.size() < 4 || static_cast<unsigned char>(text[0]) != 0x89 || text.compare(1, 3, "PNG") != 0)
        return nullptr;
    std::string ends = text.substr(4, 6);
    std::erase(ends, '\r');
    if (ends.starts_with("\n\x1A\n") || ends.starts_with("\n\x1A\r") || ends.starts_with("\n\n\x1A"))
        return "its line ends changed, as a transfer in text mode changes them";
    return nullptr;
}

}  // namespace

void RefuseFalsePng(TInputFile& input) {
    const TBytes& start = input.Peek(SignatureBytes + 4);
    if (LooksLikePng(start)) return;
    const char* damage = SignatureDamage(start);
    if (!NamedAsPng(input.Name()) && damage == nullptr) return;
    throw TCliError(ExitBadInput,
                    input.Title() + " does not begin with the PNG signature" +
                        (damage ? std::string(": ") + damage + "; copy it again as a binary file"
                                : std::string(", so it is no PNG; nor is it taken as planar tiles")));
}

TTilesRead ReadTiles(TInputFile& input, std::uint32_t maxTiles, const char* limitText,
                     const TSheetOptions& sheetOptions) {
    RefuseFalsePng(input);
    const bool sheet = LooksLikePng(input.Peek(SignatureBytes));
    const std::uint64_t limit =
        sheet ? MaxSheetFileBytes
              : std::uint64_t{maxTiles} * PackedFormat::TileBytes + PackedFormat::TileBytes - 1;
    bool tooBig = false;
    TBytes bytes = ReadBounded(input, limit, tooBig);
    if (tooBig && sheet)
        throw TCliError(ExitBadInput, input.Title() + " is larger than any tile sheet read here (" +
                                          std::to_string(MaxSheetFileBytes >> 20) + " MiB)");
    if (tooBig) {
        const std::string count =
            input.Size() ? WholeTilesText(*input.Size()) : "more than " + Plural(maxTiles, "whole tile");
        throw TCliError(ExitBadInput, TooManyTiles(input, count, maxTiles, limitText));
    }

    if (!sheet) {
        const std::uint64_t left = bytes.size() % PackedFormat::TileBytes;
        bytes.resize(bytes.size() - left);
        return {bytes, left};
    }
    TBytes tiles;
    try {
        tiles = ReadTileSheet(bytes, sheetOptions, MaxSheetTiles);
    } catch (const TSheetError& error) {
        throw TCliError(ExitBadInput, input.Title() + ": " + error.what());
    }
    if (const std::size_t count = tiles.size() / PackedFormat::TileBytes; count > maxTiles)
        throw TCliError(ExitBadInput, TooManyTiles(input, Plural(count, "tile"), maxTiles, limitText));
    return {tiles, 0};
}
