// sheet_to_png and sheet_from_png: tile sheets exactly as the command line writes and reads them.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "Bindings.h"
#include "BufferView.h"
#include "ModuleArguments.h"
#include "ModuleErrors.h"
#include "PackedFormat.h"
#include "TileCountTexts.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// The column count is checked before the tiles are looked at. It arrives as a Python object so
// that IntArgument can keep a count too large for 64 bits, and Decimal() gives that count as the
// script wrote it.
py::bytes SheetToPng(const py::object& tiles, const py::object& columnsGiven, const py::object& palette,
                     const std::string& layout) {
    const TIntArgument columns = IntArgument(columnsGiven);
    try {
        CheckSheetColumns(columns.Value);
    } catch (const TSheetError& error) {
        // The count as given, which may lie beyond 64 bits, in place of the one checked.
        std::string text = error.what();
        // Everything up to and including the message's final space is kept, and columns.Decimal()
        // takes the place of the rest.
        text.replace(text.rfind(' ') + 1, std::string::npos, columns.Decimal());
        throw TModuleError(TErrorKind::SheetError, text);
    }
    // The cast to unsigned is reached only after CheckSheetColumns has accepted columns.Value.
    const TSheetOptions options = SheetOptionsFrom(palette, layout, static_cast<unsigned>(columns.Value));
    const TBufferView view(tiles);
    const std::span<const std::uint8_t> bytes = view.Bytes();
    // Only whole tiles count toward the limit. With the docstring's 16 bytes a tile and 4096
    // tiles, 65551 bytes make 4096 tiles and pass, while 65552 bytes make 4097 and are refused.
    if (bytes.size() / PackedFormat::TileBytes > MaxSheetTiles)
        throw TModuleError(TErrorKind::TooManyTiles,
                           TooManyTilesText(BufferName, WholeTilesText(bytes.size()), MaxSheetTiles,
                                            "a tile sheet takes at most"));
    return BytesOf(WriteTileSheet(bytes, options));
}

// Unlike SheetToPng, layout may be None, so SheetOptionsFrom can leave the choice to what the
// sheet records; reading a sheet needs no column count.
py::bytes SheetFromPng(const py::object& png, const py::object& palette,
                       const std::optional<std::string>& layout) {
    const TSheetOptions options = SheetOptionsFrom(palette, layout);
    const TBufferView view(png);
    // MaxSheetTiles bounds the tiles read, just as it bounds the tiles written.
    return BytesOf(ReadTileSheet(view.Bytes(), options, MaxSheetTiles));
}

}  // namespace

// Registers both functions. The defaults given here are what a Python caller gets when it leaves
// an argument out.
void BindSheets(py::module_& module) {
    module.def("sheet_to_png", &SheetToPng, "tiles"_a, "columns"_a = 16, "palette"_a = py::none(),
               "layout"_a = "8x8",
               "sheet_to_png(tiles, columns=16, palette=None, layout='8x8') -> bytes\n"
               "\n"
               "The PNG tile sheet of planar tiles (16 bytes a tile, at most 4096 tiles), byte for byte\n"
               "as zedrin convert and decompress --png write it: an indexed PNG of columns tiles a row\n"
               "that records its tile count. palette is the four colours 0-3, as a text\n"
               "'RRGGBB,RRGGBB,RRGGBB,RRGGBB' or four integers 0xRRGGBB (default four greys, black to\n"
               "white); layout '8x16' places tile pairs one above the other. Raises SheetError or\n"
               "TooManyTilesError.");
    module.def("sheet_from_png", &SheetFromPng, "png"_a, "palette"_a = py::none(), "layout"_a = py::none(),
               "sheet_from_png(png, palette=None, layout=None) -> bytes\n"
               "\n"
               "The planar tiles of a PNG tile sheet, as zedrin convert and compress read it: an\n"
               "indexed PNG whose palette holds the sheet's colours (as recorded, or palette's and the\n"
               "colour of cells without a tile) in any order is read by colour, any other indexed PNG\n"
               "by index; any other PNG must use only the four colours of palette. A sheet that\n"
               "records its tile count gives that many tiles. layout None takes the recorded layout\n"
               "(else 8x8); a layout given that the sheet records otherwise is refused. Raises\n"
               "SheetError for anything that is not such a sheet, naming what and where.");
}
