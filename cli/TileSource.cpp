/*
 * Reads a tile input as planar tiles or as a PNG sheet, chosen by the PNG signature at its start.
 * RefuseFalsePng runs first, so a damaged or misnamed PNG is never taken as planar data.
 * ReadTileBytes then reads up to a bound set by the kind of input. ReadTiles trims planar bytes to
 * whole tiles, or decodes the sheet and checks its tile count.
 */
#include "TileSource.h"

#include "ExitStatus.h"
#include "ImageInsert.h"
#include "OffsetText.h"
#include "PackedFormat.h"
#include "TileCountTexts.h"

namespace {

constexpr std::size_t SignatureBytes = 8;
// Far above any sheet of MaxSheetTiles tiles, as paint programs save them, metadata and all.
constexpr std::uint64_t MaxSheetFileBytes = 16 << 20;

std::string TooManyTiles(const TInputFile& input, const std::string& count, std::uint32_t maxTiles,
                         const char* limitText) {
    return TooManyTilesText(input.Title(), count, maxTiles, limitText);
}

}  // namespace

void RefuseFalsePng(TInputFile& input) {
    // Four bytes past the signature are peeked as well, for PngSignatureDamage to judge.
    const TBytes& start = input.Peek(SignatureBytes + 4);
    if (LooksLikePng(start)) return;
    const char* damage = PngSignatureDamage(start);
    // Neither named as a PNG nor showing damage: the input is taken as planar tiles.
    if (!NamedAsPng(input.Name()) && damage == nullptr) return;
    throw TCliError(ExitBadInput, NotPngText(input.Title(), damage, "planar tiles"));
}

TBytes ReadTileBytes(TInputFile& input, std::uint32_t maxTiles, const char* limitText, bool& sheet) {
    RefuseFalsePng(input);
    sheet = LooksLikePng(input.Peek(SignatureBytes));
    // The planar bound is maxTiles whole tiles plus one byte short of another, so a trailing
    // partial tile never trips it but one more whole tile does: with 16-byte tiles and maxTiles
    // 255, 4095 bytes.
    const std::uint64_t limit =
        sheet ? MaxSheetFileBytes
              : std::uint64_t{maxTiles} * PackedFormat::TileBytes + PackedFormat::TileBytes - 1;
    bool tooBig = false;
    TBytes bytes = ReadBounded(input, limit, tooBig);
    if (tooBig && sheet)
        throw TCliError(ExitBadInput, input.Title() + " is larger than any tile sheet read here (" +
                                          std::to_string(MaxSheetFileBytes >> 20) + " MiB)");
    if (tooBig) {
        // With a known size the message counts the input's whole tiles; from a stream of unknown
        // size, only "more than" the limit can be said.
        const std::string count =
            input.Size() ? WholeTilesText(*input.Size()) : "more than " + CountedNoun(maxTiles, "whole tile");
        throw TCliError(ExitBadInput, TooManyTiles(input, count, maxTiles, limitText));
    }
    return bytes;
}

TTilesRead ReadTiles(TInputFile& input, std::uint32_t maxTiles, const char* limitText,
                     const TSheetOptions& sheetOptions) {
    bool sheet = false;
    TBytes bytes = ReadTileBytes(input, maxTiles, limitText, sheet);
    if (!sheet) {
        // The cut-off tail is reported in Rest: 40 bytes give two tiles and Rest 8.
        const std::uint64_t left = bytes.size() % PackedFormat::TileBytes;
        bytes.resize(bytes.size() - left);
        return {bytes, left};
    }
    TTilesRead read{{}, 0};
    try {
        read.Tiles = ReadTileSheet(bytes, sheetOptions, MaxSheetTiles);
    } catch (const TSheetError& error) {
        throw TCliError(ExitBadInput, SheetRefusalText(bytes, sheetOptions, input.Title(), error.what()));
    }
    // The byte bound on a sheet only limits its file, so the decoded tile count is checked against
    // maxTiles here.
    if (const std::size_t count = read.Tiles.size() / PackedFormat::TileBytes; count > maxTiles)
        throw TCliError(ExitBadInput, TooManyTiles(input, CountedNoun(count, "tile"), maxTiles, limitText));
    return read;
}
