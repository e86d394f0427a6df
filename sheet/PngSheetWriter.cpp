#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "PackedFormat.h"
#include "PngSheet.h"
#include "PngSheetLayout.h"
#include "PngSheetSpng.h"

namespace {

// Four pixels a byte, the leftmost in the high bits, as a PNG of 2 bits a pixel keeps its rows.
TBytes PackedRows(const TColorGrid& grid) {
    const std::size_t rowBytes = grid.Width / 4;
    TBytes rows(rowBytes * grid.Height, 0);
    for (std::size_t i = 0; i < grid.Colors.size(); ++i)
        rows[i / 4] |= static_cast<std::uint8_t>(grid.Colors[i] << (6 - 2 * (i % 4)));
    return rows;
}

void Check(int status, const char* step) {
    if (status != 0)
        throw TSheetError(std::string("cannot write the sheet: ") + step + ": " + spng_strerror(status));
}

}  // namespace

TBytes WriteTileSheet(std::span<const std::uint8_t> planarTiles, const TSheetOptions& options) {
    CheckSheetColumns(options.Columns);
    // Every row of cells holds a tile at least, so a sheet of this many tiles is at most 16 pixels
    // a tile high, within the PNG's limit of 2^31 - 1.
    const std::size_t tiles = planarTiles.size() / PackedFormat::TileBytes;
    if (tiles > 0x7FFFFFFF / (2 * CellSide))
        throw TSheetError(std::to_string(tiles) + " tiles are too many for one sheet");

    const TColorGrid grid = GridOfTiles(planarTiles, options.Columns, options.Tall);
    TBytes rows = PackedRows(grid);

    const TSpngContext context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) throw TSheetError("cannot write the sheet: out of memory");
    Check(spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1), "buffer");

    spng_ihdr header{};
    header.width = grid.Width;
    header.height = grid.Height;
    header.bit_depth = 2;
    header.color_type = SPNG_COLOR_TYPE_INDEXED;
    Check(spng_set_ihdr(context.get(), &header), "header");

    spng_plte palette{};
    palette.n_entries = 4;
    for (std::size_t c = 0; c < 4; ++c) {
        const std::uint32_t rgb = options.Palette[c];
        palette.entries[c].red = static_cast<std::uint8_t>(rgb >> 16);
        palette.entries[c].green = static_cast<std::uint8_t>(rgb >> 8);
        palette.entries[c].blue = static_cast<std::uint8_t>(rgb);
    }
    Check(spng_set_plte(context.get(), &palette), "palette");

    std::string count = std::to_string(tiles);
    spng_text text{};
    std::memcpy(text.keyword, TileCountKeyword, sizeof TileCountKeyword);
    text.type = SPNG_TEXT;
    text.length = count.size();
    text.text = count.data();
    Check(spng_set_text(context.get(), &text, 1), "tile count");

    Check(spng_encode_image(context.get(), rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE),
          "image");
    std::size_t length = 0;
    int status = 0;
    // The library allocates the file with malloc and leaves it to the caller.
    const std::unique_ptr<void, decltype(&std::free)> png(
        spng_get_png_buffer(context.get(), &length, &status), &std::free);
    Check(status, "buffer");
    if (!png) throw TSheetError("cannot write the sheet: out of memory");
    const auto* bytes = static_cast<const std::uint8_t*>(png.get());
    TBytes file(bytes, bytes + length);
    return file;
}
