// Where each tile of a sheet lies, shared by the sheet's writer and its reader: the sheet as a grid
// of colours, one byte a pixel, and the tiles cut from it or placed into it in sheet order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Bytes.h"

inline constexpr std::uint32_t CellSide = 8;

// The colour of the grid, and the palette index of the sheet, of a place that holds no tile.
inline constexpr std::uint8_t NoTileColor = 4;

// The tEXt keywords under which a sheet records how it was written.
inline constexpr char TileCountKeyword[] = "Tiles";
inline constexpr char LayoutKeyword[] = "Layout";    // "8x8" or "8x16"
inline constexpr char ColumnsKeyword[] = "Columns";  // cells a row, in decimal
inline constexpr char NoTileKeyword[] = "No tile";   // the colour of places without a tile, #RRGGBB
inline constexpr char PaletteKeyword[] = "Palette";  // colours 0-3, #RRGGBB,#RRGGBB,#RRGGBB,#RRGGBB

struct TColorGrid {
    std::uint32_t Width = 0;  // pixels, a multiple of CellSide
    std::uint32_t Height = 0;
    std::vector<std::uint8_t> Colors;  // row-major, 0-3, or NoTileColor
};

// The pixels of a sheet of tiles tiles, columns cells a row: as many rows as the tiles need, one
// at least, as a PNG cannot be empty.
struct TSheetSize {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
};
TSheetSize SheetSizeOf(std::size_t tiles, std::uint32_t columns, bool tall);

// The tile whose place on a sheet of columns cells a row holds the pixel (x, y) of the sheet, and
// the pixel's column and row in that tile. Tile may be past the last one: a place without a tile.
struct TTilePixel {
    std::size_t Tile = 0;
    std::uint32_t X = 0;
    std::uint32_t Y = 0;
};
TTilePixel TilePixelAt(std::uint32_t x, std::uint32_t y, std::uint32_t columns, bool tall);

// A grid of columns cells a row and as many rows as the tiles need (one at least, as a PNG cannot
// be empty); the places after the last tile are NoTileColor.
TColorGrid GridOfTiles(std::span<const std::uint8_t> planarTiles, std::uint32_t columns, bool tall);

// The places of the grid in sheet order that hold tiles: all of them up to the first of a trailing
// run of places wholly in NoTileColor. Refuses (TSheetError) a place that mixes NoTileColor with
// tile colours, and one wholly in it that a tile follows. noTileText names the colour in messages.
struct TGridTiles {
    std::size_t Count = 0;
    bool AnyWithout = false;  // some place holds no tile
};
TGridTiles TilesOnGrid(const TColorGrid& grid, bool tall, const std::string& noTileText);

// The colour (0-3 or NoTileColor) that the place of the grid in sheet order is wholly in, or -1
// where it has more than one.
int SolidColorOfPlace(const TColorGrid& grid, bool tall, std::size_t place);

// The first count places of the grid as tiles, in sheet order. The grid's height is a multiple of
// 16 when tall.
TBytes TilesOfGrid(const TColorGrid& grid, bool tall, std::size_t count);
