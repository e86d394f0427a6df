#include "PngSheetLayout.h"

#include <array>

#include "PackedFormat.h"
#include "TilePlanes.h"

namespace {

struct TCellPlace {
    std::size_t X;  // pixel column of the tile's top left corner
    std::size_t Y;
};

// In the 8 x 16 layout a cell is a tile pair, the even tile on top.
TCellPlace PlaceOf(std::size_t tile, std::size_t columns, bool tall) {
    if (!tall) return {tile % columns * CellSide, tile / columns * CellSide};
    const std::size_t pair = tile / 2;
    return {pair % columns * CellSide, pair / columns * 2 * CellSide + tile % 2 * CellSide};
}

}  // namespace

TColorGrid GridOfTiles(std::span<const std::uint8_t> planarTiles, std::uint32_t columns, bool tall) {
    const std::size_t tiles = planarTiles.size() / PackedFormat::TileBytes;
    const std::size_t cellsARow = tall ? 2 * std::size_t{columns} : columns;
    const std::size_t rows = tiles == 0 ? 1 : (tiles + cellsARow - 1) / cellsARow;

    TColorGrid grid;
    grid.Width = columns * CellSide;
    grid.Height = static_cast<std::uint32_t>(rows * (tall ? 2 : 1) * CellSide);
    grid.Colors.assign(std::size_t{grid.Width} * grid.Height, 0);
    std::array<std::uint8_t, 64> pixels;
    for (std::size_t tile = 0; tile < tiles; ++tile) {
        PlanesToPixels(planarTiles.subspan(tile * PackedFormat::TileBytes).first<16>(), pixels);
        const TCellPlace place = PlaceOf(tile, columns, tall);
        for (std::size_t r = 0; r < CellSide; ++r)
            for (std::size_t x = 0; x < CellSide; ++x)
                grid.Colors[(place.Y + r) * grid.Width + place.X + x] = pixels[CellSide * r + x];
    }
    return grid;
}

TBytes TilesOfGrid(const TColorGrid& grid, bool tall) {
    const std::size_t columns = grid.Width / CellSide;
    const std::size_t tiles = columns * (grid.Height / CellSide);
    TBytes planar(tiles * PackedFormat::TileBytes);
    std::array<std::uint8_t, 64> pixels;
    for (std::size_t tile = 0; tile < tiles; ++tile) {
        const TCellPlace place = PlaceOf(tile, columns, tall);
        for (std::size_t r = 0; r < CellSide; ++r)
            for (std::size_t x = 0; x < CellSide; ++x)
                pixels[CellSide * r + x] = grid.Colors[(place.Y + r) * grid.Width + place.X + x];
        PixelsToPlanes(pixels, std::span(planar).subspan(tile * PackedFormat::TileBytes).first<16>());
    }
    return planar;
}
