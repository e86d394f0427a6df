// insert: a new image with a new stream in place of the one at an offset, checked as zedrin insert
// checks it.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "Bindings.h"
#include "BufferView.h"
#include "ImageInsert.h"
#include "ModuleErrors.h"
#include "OffsetErrors.h"
#include "OffsetText.h"
#include "PackedFormat.h"
#include "Patch.h"
#include "TileLimit.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

TErrorKind KindOf(TInsertRefusal refusal) {
    switch (refusal) {
        case TInsertRefusal::Offset:
            return TErrorKind::OffsetError;
        case TInsertRefusal::TooLong:
            return TErrorKind::DoesNotFit;
        case TInsertRefusal::TileCount:
            return TErrorKind::TileCount;
        case TInsertRefusal::Decoding:
            return TErrorKind::NotGivenBack;
        case TInsertRefusal::CutShort:
            return TErrorKind::CutShort;
        case TInsertRefusal::TooMany:
            return TErrorKind::TooManyTiles;
        default:
            return TErrorKind::Error;
    }
}

void Warn(const std::string& note) {
    if (PyErr_WarnEx(PyExc_UserWarning, note.c_str(), 1) != 0) throw py::error_already_set();
}

TNewStream NewStream(const py::object& stream, const py::object& tiles, const py::object& sheet,
                     const py::object& palette, const std::string& layout) {
    if (stream.is_none() + tiles.is_none() + sheet.is_none() != 2)
        throw TModuleError(TErrorKind::Error, "give exactly one of stream, tiles and sheet");
    if (!stream.is_none()) {
        const TBufferView view(stream);
        TNewStream fresh = NewStreamOfBytes(view.Bytes(), BufferName);
        if (fresh.Rest != 0)
            Warn(std::string(BufferName) + " goes on after its stream of " +
                 Plural(fresh.Stream.size(), "byte") + "; the rest is left out");
        return fresh;
    }
    if (!tiles.is_none()) {
        const TBufferView view(tiles);
        CheckStreamTiles(view.Bytes().size() / PackedFormat::TileBytes, WholeTilesText(view.Bytes().size()));
        TNewStream fresh = NewStreamOfTiles(view.Bytes(), BufferName);
        if (fresh.Rest != 0)
            Warn(std::string(BufferName) + " has " + Plural(fresh.Rest, "byte") +
                 " after its last whole tile, left out of the stream");
        return fresh;
    }
    const TSheetOptions options = SheetOptionsFrom(palette, layout);
    const TBufferView view(sheet);
    const TBytes sheetTiles = ReadTileSheet(view.Bytes(), options, MaxSheetTiles);
    const std::size_t count = sheetTiles.size() / PackedFormat::TileBytes;
    CheckStreamTiles(count, Plural(count, "tile"));
    return NewStreamOfTiles(sheetTiles, BufferName);
}

py::bytes Insert(const py::object& image, std::int64_t offset, const py::object& stream,
                 const py::object& tiles, const py::object& sheet, std::optional<std::int64_t> room,
                 std::optional<std::int64_t> fill, bool newCount, const py::object& palette,
                 const std::string& layout, const std::optional<std::string>& patchFormat) {
    const std::optional<TPatchFormat> format =
        patchFormat ? std::optional(PatchFormatNamed(*patchFormat)) : std::nullopt;
    if (offset < 0) throw TModuleError(TErrorKind::OffsetError, NegativeOffsetText(std::to_string(offset)));
    if (offset > INT32_MAX)
        throw TModuleError(TErrorKind::OffsetError,
                           BeyondLargestOffsetText(Hex(static_cast<std::uint64_t>(offset))));
    if (room && *room < 0)
        throw TModuleError(TErrorKind::Error, "room is a count of bytes, not " + std::to_string(*room));
    if (fill && (*fill < 0 || *fill > 0xFF))
        throw TModuleError(TErrorKind::Error, "fill is a byte, 0 to 255, not " + std::to_string(*fill));

    TInsertOptions options;
    if (room) options.Room = static_cast<std::uint64_t>(*room);
    if (fill) options.Fill = static_cast<std::uint8_t>(*fill);
    options.NewCount = newCount;
    options.Names.New = BufferName;
    options.Names.CountOption = "new_count=True";
    try {
        const TBufferView view(image);
        CheckInsertOffset(view.Bytes().size(), static_cast<std::uint64_t>(offset), options.Names);
        const TNewStream fresh = NewStream(stream, tiles, sheet, palette, layout);
        const TBytes changed =
            InsertStream(view.Bytes(), static_cast<std::uint64_t>(offset), fresh, options).Image;
        // With a patch format, the patch from image to the new image instead of the image.
        return BytesOf(format ? MakePatch(*format, view.Bytes(), changed) : changed);
    } catch (const TInsertError& error) {
        throw TModuleError(KindOf(error.Kind), error.what());
    }
}

}  // namespace

void BindInsert(py::module_& module) {
    module.def("insert", &Insert, "image"_a, "offset"_a, "stream"_a = py::none(), "tiles"_a = py::none(),
               "sheet"_a = py::none(), "room"_a = py::none(), "fill"_a = py::none(), "new_count"_a = false,
               "palette"_a = py::none(), "layout"_a = "8x8", "patch_format"_a = py::none(),
               "insert(image, offset, stream=None, tiles=None, sheet=None, room=None, fill=None,\n"
               "       new_count=False, palette=None, layout='8x8', patch_format=None) -> bytes\n"
               "\n"
               "The new image: image with a new stream at offset, in place of the stream there, as\n"
               "zedrin insert writes it; image itself is left as it was. The new stream is given as\n"
               "one of: stream, a packed stream (bytes after its end are left out, with a\n"
               "UserWarning); tiles, planar tiles packed as compress() packs them; sheet, a PNG tile\n"
               "sheet read with palette and layout as sheet_from_png() reads it, then packed.\n"
               "\n"
               "It must fit the room: by default the exact length of the stream now at offset, or room\n"
               "bytes (DoesNotFitError); bytes of the room after it are left as they were, or set to\n"
               "fill. It must hold the tile count of the stream it replaces unless new_count=True\n"
               "(TileCountError), and the new image must decode at offset to its tiles\n"
               "(NotGivenBackError). Raises OffsetError for an offset outside image.\n"
               "\n"
               "With patch_format 'ips' or 'bps', it gives instead the patch that turns image into the\n"
               "new image, as diff() makes it and zedrin insert --patch writes it.");
}
