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

TSheetOptions InTallLayout(TSheetOptions options) {
    options.Tall = options.LayoutGiven = true;
    return options;
}

// A sheet that the 8 x 8 layout, taken because nothing said otherwise, cannot read may be one of
// the 8 x 16 layout that lost its record of it.
std::string TallLayoutHint(const TBytes& png, const TSheetOptions& options) {
    if (options.LayoutGiven) return "";
    try {
        const std::size_t tiles =
            ReadTileSheet(png, InTallLayout(options), MaxSheetTiles).size() / PackedFormat::TileBytes;
        return "; in the 8 x 16 layout it reads as a sheet of " + Plural(tiles, "tile") +
               ": give --layout 8x16 if it was written so";
    } catch (const TSheetError&) {
        return "";
    }
}

}  // namespace

bool BeginsAsPng(TInputFile& input) {
    for (std::size_t count = 1;; ++count) {
        const TBytes& start = input.Peek(count);
        if (!AgreesWithPngSignature(start) || start.size() < count) return false;
        if (LooksLikePng(start)) return true;
    }
}

void RefuseFalsePng(TInputFile& input) {
    const TBytes& start = input.Peek(SignatureBytes + 4);
    if (LooksLikePng(start)) return;
    const char* damage = PngSignatureDamage(start);
    if (!NamedAsPng(input.Name()) && damage == nullptr) return;
    throw TCliError(ExitBadInput,
                    input.Title() + " does not begin with the PNG signature" +
                        (damage ? std::string(": ") + damage + "; copy it again as a binary file"
                                : std::string(", so it is no PNG; nor is it taken as planar tiles")));
}

TTilesRead ReadTiles(TInputFile& input, std::uint32_t maxTiles, const char* limitText,
                     const TSheetOptions& sheetOptions, bool withTallReading) {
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
    TTilesRead read{{}, 0};
    bool layoutRecorded = false;
    try {
        read.Tiles = ReadTileSheet(bytes, sheetOptions, MaxSheetTiles, &layoutRecorded);
    } catch (const TSheetError& error) {
        throw TCliError(ExitBadInput,
                        input.Title() + ": " + error.what() + TallLayoutHint(bytes, sheetOptions));
    }
    if (const std::size_t count = read.Tiles.size() / PackedFormat::TileBytes; count > maxTiles)
        throw TCliError(ExitBadInput, TooManyTiles(input, Plural(count, "tile"), maxTiles, limitText));
    if (withTallReading && !layoutRecorded && !sheetOptions.LayoutGiven) {
        try {
            read.TallReading = ReadTileSheet(bytes, InTallLayout(sheetOptions), MaxSheetTiles);
        } catch (const TSheetError&) {
            // Not a sheet of that layout (an odd number of rows): the 8 x 8 reading is the only one.
        }
    }
    return read;
}
