// The tiles of an input that holds tiles: a PNG tile sheet, known by its signature whatever its
// name, or planar tiles, 16 bytes a tile.
#pragma once

#include <cstdint>
#include <optional>

#include "InputFile.h"
#include "PngSheet.h"

struct TTilesRead {
    TBytes Tiles;        // whole tiles only
    std::uint64_t Rest;  // bytes after the last whole tile of planar tiles, left out
};

// Refuses (1) more than maxTiles tiles, naming the input and ending the message with limitText
// ("a packed stream carries at most"); planar tiles beyond it are refused before they are read, a
// sheet that declares more cells than the largest sheet taken before it is decoded. A sheet that
// is not one is refused (1) with what and where.
TTilesRead ReadTiles(TInputFile& input, std::uint32_t maxTiles, const char* limitText,
                     const TSheetOptions& sheetOptions);

// The bytes of such an input as they are, a sheet not yet decoded: ReadTiles' reading and its
// refusals of too much. sheet tells whether they are a PNG.
TBytes ReadTileBytes(TInputFile& input, std::uint32_t maxTiles, const char* limitText, bool& sheet);

// Refuses (1) an input named as a PNG that does not begin as one, rather than take it as planar
// tiles, and says so where its start shows a text-mode transfer or a 7-bit one.
void RefuseFalsePng(TInputFile& input);
