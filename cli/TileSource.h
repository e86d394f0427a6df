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
    // A sheet read in the 8 x 8 layout because nothing said otherwise (no --layout, and no record,
    // as a paint program that drops text chunks leaves it): its tiles in the 8 x 16 layout, where
    // they read, for a caller that has other tiles to tell the two by.
    std::optional<TBytes> TallReading = std::nullopt;
};

// Refuses (1) more than maxTiles tiles, naming the input and ending the message with limitText
// ("a packed stream carries at most"); planar tiles beyond it are refused before they are read, a
// sheet that declares more cells than the largest sheet taken before it is decoded. A sheet that
// is not one is refused (1) with what and where.
// withTallReading: give TallReading where it applies.
TTilesRead ReadTiles(TInputFile& input, std::uint32_t maxTiles, const char* limitText,
                     const TSheetOptions& sheetOptions, bool withTallReading = false);

// Whether the input begins with the PNG signature, peeked a byte at a time: a short stream whose
// writer keeps its end open is told from a sheet by its first byte that differs, without waiting.
bool BeginsAsPng(TInputFile& input);

// Refuses (1) an input named as a PNG that does not begin as one, rather than take it as planar
// tiles, and says so where its start shows a text-mode transfer or a 7-bit one.
void RefuseFalsePng(TInputFile& input);
