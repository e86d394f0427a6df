// The picture of a stream's tiles as the command line writes it, what lies under a pixel of it, and
// the stream as assembler source.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

#include "AsmSource.h"
#include "PackedFormat.h"
#include "PngSheet.h"
#include "PngSheetLayout.h"
#include "Result.h"
#include "TilePlanes.h"

namespace {

// A column count as typed into the page: a number of any size, so that the sheet's own refusal
// names it rather than what it wraps to in 32 bits.
std::uint32_t SheetColumns(double columns) {
    const double whole = std::isfinite(columns) ? std::trunc(std::clamp(columns, -1e15, 1e15)) : 0;
    CheckSheetColumns(static_cast<std::int64_t>(whole));
    return static_cast<std::uint32_t>(whole);
}

}  // namespace

extern "C" {

// The PNG sheet of planar tiles, as the command line writes it with the same options; palette: the
// four colours as 0xRRGGBB. Numbers: the sheet's width and height in pixels.
EMSCRIPTEN_KEEPALIVE int ZedrinSheet(const std::uint8_t* tiles, std::uint32_t size, double columns, int tall,
                                     const std::uint32_t* palette) {
    try {
        TSheetOptions options;
        options.Columns = SheetColumns(columns);
        options.Layout8x16 = tall != 0;
        for (std::size_t i = 0; i < options.Palette.size(); ++i) options.Palette[i] = palette[i];
        TBytes png = WriteTileSheet(Given(tiles, size), options);
        const TSheetSize sheetSize =
            SheetSizeOf(size / PackedFormat::TileBytes, options.Columns, options.Layout8x16);
        Result = {};
        Result.Bytes = std::move(png);
        Result.Numbers = {sheetSize.Width, sheetSize.Height};
        return 0;
    } catch (const std::exception& error) {
        return Refuse(error);
    }
}

// What the sheet of these tiles shows at its pixel (x, y): 1 and the numbers tile, the pixel's
// column and row in it, its colour, where its 16 bytes begin in the planar tiles; 0 where the pixel lies in a
// place without a tile.
EMSCRIPTEN_KEEPALIVE int ZedrinTileAt(const std::uint8_t* tiles, std::uint32_t size, double columns, int tall,
                                      std::uint32_t x, std::uint32_t y) {
    try {
        const TTilePixel at = TilePixelAt(x, y, SheetColumns(columns), tall != 0);
        Result = {};
        if (at.Tile >= size / PackedFormat::TileBytes) return 0;
        TPixelTile pixels;
        PlanesToPixels(Given(tiles, size).subspan(at.Tile * PackedFormat::TileBytes).first<16>(), pixels);
        Result.Numbers = {static_cast<std::uint32_t>(at.Tile), at.X, at.Y, pixels[8 * at.Y + at.X],
                          static_cast<std::uint32_t>(at.Tile * PackedFormat::TileBytes)};
        return 1;
    } catch (const std::exception& error) {
        return Refuse(error);
    }
}

// The packed stream of planar tiles of tilesSize bytes as `zedrin compress --asm` writes it.
EMSCRIPTEN_KEEPALIVE int ZedrinAssembler(const std::uint8_t* stream, std::uint32_t size,
                                         std::uint32_t tilesSize) {
    try {
        const std::string source = AsmSource(Given(stream, size), tilesSize / PackedFormat::TileBytes);
        Result = {};
        Result.Bytes.assign(source.begin(), source.end());
        return 0;
    } catch (const std::exception& error) {
        return Refuse(error);
    }
}
}
