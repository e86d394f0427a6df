// Where each tile of a sheet lies, shared by the sheet's writer and its reader: the sheet as a grid
// of colours, one byte a pixel, and the tiles cut from it or placed into it in sheet order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Bytes.h"

inline constexpr std::uint32_t CellSide = 8;

// The tEXt keyword under which a sheet records its tile count.
inline constexpr char TileCountKeyword[] = "Tiles";

struct TColorGrid {
    std::uint32_t Width = 0;  // pixels, a multiple of CellSide
    std::uint32_t Height = 0;
    std::vector<std::uint8_t> Colors;  // row-major, 0-3
};

// A grid of columns cells a row and as many rows as the tiles need (one at least, as a PNG cannot
// be empty); cells after the last tile stay colour 0.
TColorGrid GridOfTiles(std::span<const std::uint8_t> planarTiles, std::uint32_t columns, bool tall);

// Every cell of the grid as a tile, in sheet order. The grid's height is a multiple of 16 when tall.
TBytes TilesOfGrid(const TColorGrid& grid, bool tall);
