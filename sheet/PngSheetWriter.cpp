#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "PackedFormat.h"
#include "PngSheet.h"
#include "PngSheetLayout.h"
#include "PngSheetSpng.h"

namespace {

// bits pixels a byte, the leftmost in the high bits, as an indexed PNG keeps its rows.
TBytes PackedRows(const TColorGrid& grid, unsigned bits) {
    const std::size_t perByte = 8 / bits;
    const std::size_t rowBytes = grid.Width / perByte;
    TBytes rows(rowBytes * grid.Height, 0);
    for (std::size_t i = 0; i < grid.Colors.size(); ++i)
        rows[i / perByte] |= static_cast<std::uint8_t>(grid.Colors[i] << (8 - bits - bits * (i % perByte)));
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

    const TColorGrid grid = GridOfTiles(planarTiles, options.Columns, options.Layout8x16);
    // The places without a tile take a fifth palette entry, which needs 4 bits a pixel; a sheet whose
    // tiles fill every place stays at 2 bits.
    const bool anyWithout = tiles < std::size_t{grid.Width / CellSide} * (grid.Height / CellSide);
    const unsigned bits = anyWithout ? 4 : 2;
    TBytes rows = PackedRows(grid, bits);
    const std::uint32_t noTile = NoTileColorOf(options.Palette);

    const TSpngContext context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) throw TSheetError("cannot write the sheet: out of memory");
    Check(spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1), "buffer");

    spng_ihdr header{};
    header.width = grid.Width;
    header.height = grid.Height;
    header.bit_depth = static_cast<std::uint8_t>(bits);
    header.color_type = SPNG_COLOR_TYPE_INDEXED;
    Check(spng_set_ihdr(context.get(), &header), "header");

    spng_plte palette{};
    palette.n_entries = anyWithout ? 5 : 4;
    for (std::size_t c = 0; c < palette.n_entries; ++c) {
        const std::uint32_t rgb = c < 4 ? options.Palette[c] : noTile;
        palette.entries[c].red = static_cast<std::uint8_t>(rgb >> 16);
        palette.entries[c].green = static_cast<std::uint8_t>(rgb >> 8);
        palette.entries[c].blue = static_cast<std::uint8_t>(rgb);
    }
    Check(spng_set_plte(context.get(), &palette), "palette");

    // What the reader needs to take the sheet as it was written, whatever paint program saves it
    // again: those that keep text chunks keep these; the pixels say the rest.
    const std::pair<const char*, std::string> records[] = {
        {TileCountKeyword, std::to_string(tiles)},
        {LayoutKeyword, options.Layout8x16 ? "8x16" : "8x8"},
        {ColumnsKeyword, std::to_string(options.Columns)},
        {NoTileKeyword, ColorText(noTile)},
        {PaletteKeyword, ColorText(options.Palette[0]) + "," + ColorText(options.Palette[1]) + "," +
                             ColorText(options.Palette[2]) + "," + ColorText(options.Palette[3])},
    };
    std::array<spng_text, std::size(records)> texts{};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::strncpy(texts[i].keyword, records[i].first, sizeof texts[i].keyword - 1);
        texts[i].type = SPNG_TEXT;
        texts[i].length = records[i].second.size();
        texts[i].text = const_cast<char*>(records[i].second.c_str());
    }
    Check(spng_set_text(context.get(), texts.data(), static_cast<std::uint32_t>(texts.size())), "records");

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
