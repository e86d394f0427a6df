/*
 * Maps tiles to their places on a sheet and back, in both layouts. PlaceOf and TilePixelAt are
 * inverses, and every function here walks places in the same sheet order through PlaceOf, so the
 * order in which GridOfTiles writes tiles is the order in which the readers find them. The
 * functions rely on a grid's width being a multiple of CellSide.
 */
#include "PngSheetLayout.h"

#include <algorithm>
#include <array>
#include <string>

#include "PackedFormat.h"
#include "PngSheet.h"
#include "TilePlanes.h"

namespace {

struct TCellPlace {
    std::size_t X;  // pixel column of the tile's top left corner
    std::size_t Y;
};

// In the 8 x 16 layout a cell is a tile pair, the even tile on top.
TCellPlace PlaceOf(std::size_t tile, std::size_t columns, bool tall) {
    // In 8 x 8, tile 20 on 16 columns lies in column 4, row 1, at pixel (32, 8).
    if (!tall) return {tile % columns * CellSide, tile / columns * CellSide};
    const std::size_t pair = tile / 2;
    // In the tall layout, tile 33 on 16 columns is pair 16, in column 0 of the second row of
    // pairs, lower half, so it lies at pixel (0, 24).
    return {pair % columns * CellSide, pair / columns * 2 * CellSide + tile % 2 * CellSide};
}

std::array<std::uint8_t, 64> PixelsAt(const TColorGrid& grid, TCellPlace place) {
    std::array<std::uint8_t, 64> pixels;
    for (std::size_t r = 0; r < CellSide; ++r)
        for (std::size_t x = 0; x < CellSide; ++x)
            pixels[CellSide * r + x] = grid.Colors[(place.Y + r) * grid.Width + place.X + x];
    return pixels;
}

std::string PlaceText(TCellPlace place) {
    // Positions are given in 8 x 8 cells even in the 8 x 16 layout, so the two tiles of a tall
    // cell are reported in rows that differ by one.
    return "the 8 x 8 cell at column " + std::to_string(place.X / CellSide) + ", row " +
           std::to_string(place.Y / CellSide) + " (pixel (" + std::to_string(place.X) + ", " +
           std::to_string(place.Y) + ") at its top left)";
}

}  // namespace

TSheetSize SheetSizeOf(std::size_t tiles, std::uint32_t columns, bool tall) {
    const std::size_t cellsARow = tall ? 2 * std::size_t{columns} : columns;
    // A tall row holds two tiles a column. Rows round up, and zero tiles still get one row. For 20
    // tiles on 16 columns, 8 x 8 gives 128 x 16 pixels, and tall gives one row of pairs, also 128
    // x 16.
    const std::size_t rows = tiles == 0 ? 1 : (tiles + cellsARow - 1) / cellsARow;
    return {columns * CellSide, static_cast<std::uint32_t>(rows * (tall ? 2 : 1) * CellSide)};
}

TTilePixel TilePixelAt(std::uint32_t x, std::uint32_t y, std::uint32_t columns, bool tall) {
    const std::size_t column = x / CellSide;
    if (!tall) return {std::size_t{y / CellSide} * columns + column, x % CellSide, y % CellSide};
    const std::size_t pair = std::size_t{y / (2 * CellSide)} * columns + column;
    // This is the inverse of PlaceOf. Pixel (16, 24), tall, on 16 columns, is in column 2 of pair
    // row 1, which is pair 18, lower half, so tile 37.
    return {2 * pair + y / CellSide % 2, x % CellSide, y % CellSide};
}

TColorGrid GridOfTiles(std::span<const std::uint8_t> planarTiles, std::uint32_t columns, bool tall) {
    const std::size_t tiles = planarTiles.size() / PackedFormat::TileBytes;
    const TSheetSize size = SheetSizeOf(tiles, columns, tall);

    TColorGrid grid;
    grid.Width = size.Width;
    grid.Height = size.Height;
    // Filling with NoTileColor first leaves every place past the last tile in that colour.
    grid.Colors.assign(std::size_t{grid.Width} * grid.Height, NoTileColor);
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

TGridTiles TilesOnGrid(const TColorGrid& grid, bool tall, const std::string& noTileText) {
    const std::size_t columns = grid.Width / CellSide;
    // Places are counted in 8 x 8 cells, which in the tall layout is twice the pair cells, so tile
    // numbers and places coincide.
    const std::size_t places = columns * (grid.Height / CellSide);
    TGridTiles found;
    std::size_t firstWithout = places;  // of the run of places without a tile seen last
    for (std::size_t tile = 0; tile < places; ++tile) {
        const TCellPlace place = PlaceOf(tile, columns, tall);
        const std::array<std::uint8_t, 64> pixels = PixelsAt(grid, place);
        std::size_t without = 0;
        for (const std::uint8_t pixel : pixels) without += pixel == NoTileColor;
        if (without != 0 && without != pixels.size())
            throw TSheetError(PlaceText(place) + " mixes " + noTileText +
                              ", the colour of cells without a tile, with the colours of tiles; paint it "
                              "wholly in one or the other");
        if (without != 0) {
            found.AnyWithout = true;
            if (firstWithout == places) firstWithout = tile;
            continue;
        }
        // A tile after a blank place is refused, so blank places can only trail.
        if (firstWithout != places)
            throw TSheetError(PlaceText(PlaceOf(firstWithout, columns, tall)) + " is in " + noTileText +
                              ", the colour of cells without a tile, yet a tile follows it in " +
                              PlaceText(place));
    }
    // With no blank place, firstWithout is still places and every place is a tile. With 20 tiles
    // followed by 12 blank places out of 32, the count is 20.
    found.Count = firstWithout;
    return found;
}

int SolidColorOfPlace(const TColorGrid& grid, bool tall, std::size_t place) {
    const std::array<std::uint8_t, 64> pixels = PixelsAt(grid, PlaceOf(place, grid.Width / CellSide, tall));
    const bool solid =
        std::all_of(pixels.begin(), pixels.end(), [&](std::uint8_t c) { return c == pixels[0]; });
    return solid ? pixels[0] : -1;
}

TBytes TilesOfGrid(const TColorGrid& grid, bool tall, std::size_t count) {
    const std::size_t columns = grid.Width / CellSide;
    // Each tile is packed into its own TileBytes slice of the result, in the order in which
    // TilesOnGrid counted them.
    TBytes planar(count * PackedFormat::TileBytes);
    for (std::size_t tile = 0; tile < count; ++tile)
        PixelsToPlanes(PixelsAt(grid, PlaceOf(tile, columns, tall)),
                       std::span(planar).subspan(tile * PackedFormat::TileBytes).first<16>());
    return planar;
}
