// insert: a new image with a new stream in place of the one at an offset, checked as zedrin insert
// checks it.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>

#include "Bindings.h"
#include "BufferView.h"
#include "ImageInsert.h"
#include "ModuleArguments.h"
#include "ModuleErrors.h"
#include "OffsetErrors.h"
#include "OffsetText.h"
#include "PackedFormat.h"
#include "Patch.h"
#include "TileCountTexts.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// Maps each insert refusal to the exception class a script catches. The three sheet refusals (not
// a PNG, a bad sheet, a bad layout) all become SheetError, and any other kind falls back to the
// base zedrin.Error.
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
        case TInsertRefusal::NotPng:
        case TInsertRefusal::Sheet:
        case TInsertRefusal::Layout:
            return TErrorKind::SheetError;
        default:
            return TErrorKind::Error;
    }
}

// Raises a UserWarning at stacklevel 1; where the warning filters turn it into an exception,
// PyErr_WarnEx returns nonzero with that exception set, and error_already_set carries it out to
// the script in place of the image.
void Warn(const std::string& note) {
    if (PyErr_WarnEx(PyExc_UserWarning, note.c_str(), 1) != 0) throw py::error_already_set();
}

// The arguments arrive as Python objects so that integers of any size, and values with no
// __index__, are checked here with the module's own messages; every argument check runs before the
// buffers are opened.
py::bytes Insert(const py::object& image, const py::object& offsetGiven, const py::object& stream,
                 const py::object& tiles, const py::object& sheet, const py::object& roomGiven,
                 const py::object& fillGiven, bool newCount, const py::object& palette,
                 const std::optional<std::string>& layout, bool smallest, bool overStreams,
                 const std::optional<std::string>& patchFormat) {
    // An unknown patch format is refused first, before any work on the image.
    const std::optional<TPatchFormat> format =
        patchFormat ? std::optional(PatchFormatNamed(*patchFormat)) : std::nullopt;
    // Only a negative offset or one past $7FFFFFFF is refused here; whether it lies inside the
    // image is checked below, once the image's size is known.
    const std::int32_t offset = CheckedOffsetValue(IntArgument(offsetGiven));
    const std::optional<TIntArgument> room = OptionalIntArgument(roomGiven);
    const std::optional<TIntArgument> fill = OptionalIntArgument(fillGiven);
    // A room too large for 64 bits arrives saturated at INT64_MAX, passes this check and is given
    // back as written in the catch below.
    if (room && room->Value < 0)
        throw TModuleError(TErrorKind::Error, "room is a count of bytes, not " + room->Decimal());
    if (fill && (fill->Value < 0 || fill->Value > 0xFF))
        throw TModuleError(TErrorKind::Error, "fill is a byte, 0 to 255, not " + fill->Decimal());
    // Each is_none() counts as 1, so the sum is 2 exactly when one is given: only stream gives
    // 0+1+1 = 2, none gives 3, and two given make 1, both refused.
    if (stream.is_none() + tiles.is_none() + sheet.is_none() != 2)
        throw TModuleError(TErrorKind::Error, "give exactly one of stream, tiles and sheet");

    TInsertOptions options;
    // Left unset, Room and Fill keep the defaults of TInsertOptions; the checks above bound both
    // values, so the casts keep them unchanged.
    if (room) options.Room = static_cast<std::uint64_t>(room->Value);
    if (fill) options.Fill = static_cast<std::uint8_t>(fill->Value);
    options.NewCount = newCount;
    options.Smallest = smallest;
    options.OverStreams = overStreams;
    options.Sheet = SheetOptionsFrom(palette, layout);
    // Names supply this module's wording, the buffer's name and keyword spellings such as
    // "new_count=True" and layout='8x16', for the texts that the insert code writes.
    options.Names.New = BufferName;
    options.Names.NewBeforeSheetFaults = false;
    options.Names.CountOption = "new_count=True";
    options.Names.OverStreamsOption = "over_streams=True";
    options.Names.SmallestOption = "smallest=True";
    options.Names.LayoutBefore = "layout='";
    options.Names.LayoutAfter = "'";
    try {
        const TBufferView view(image);
        // The offset is checked against the image's size before the new stream's buffer is even
        // opened.
        CheckInsertOffset(view.Bytes().size(), static_cast<std::uint64_t>(offset), options.Names);
        // After the check above exactly one of the three is not None; this picks it in the same
        // order as the kind chosen below.
        const TBufferView given(!stream.is_none() ? stream : !tiles.is_none() ? tiles : sheet);
        // The result of PackedKindOf below is unused, so the call is made only for what it
        // refuses; its reader lambda gives back at most the bytes there are, so asking for more
        // than the buffer holds yields the whole buffer.
        const std::span<const std::uint8_t> bytes = given.Bytes();
        // The keyword says what the buffer is; a PNG damaged in transfer is refused whichever it is.
        PackedKindOf([&](std::size_t count) { return bytes.first(std::min(count, bytes.size())); }, false,
                     false, BufferName);
        TPackedInput packed;
        packed.Kind = !stream.is_none()  ? TPackedKind::Stream
                      : !tiles.is_none() ? TPackedKind::Tiles
                                         : TPackedKind::Sheet;
        // The span points into the given buffer, which given keeps open until the insert is done.
        packed.Bytes = bytes;
        // The new image is made in the bytes object that is handed back, so that the image is held
        // once beside the buffer given, however large it is.
        const std::span<const std::uint8_t> original = view.Bytes();
        // Created with no contents and filled here before any Python code can see it, the only
        // time a bytes object may be written to; its length is the image's, as the insert works in
        // place within a span of fixed size.
        auto made = py::reinterpret_steal<py::bytes>(
            PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(original.size())));
        // A null result means Python's memory error is already set.
        if (!made) throw py::error_already_set();
        const std::span<std::uint8_t> newImage(reinterpret_cast<std::uint8_t*>(PyBytes_AS_STRING(made.ptr())),
                                               original.size());
        // The insert changes only this copy; the image buffer is only read, and it stays open as
        // the source of a patch.
        std::copy(original.begin(), original.end(), newImage.begin());
        const TInsertResult result =
            InsertPackedInPlace(newImage, static_cast<std::uint64_t>(offset), packed, options);
        // Notes turn into warnings only after the insert has succeeded, in their order; if a
        // filter raises one, no image is handed back.
        for (const std::string& note : result.Notes) Warn(note);
        // With a patch format, the patch from image to the new image instead of the image.
        return format ? BytesOf(MakePatch(*format, original, newImage)) : made;
    } catch (const TInsertError& error) {
        std::string text = error.what();
        // A room beyond 64 bits was checked as the most that they hold; the message gives it as given.
        const std::string checked = "a room of " + CountedNoun(options.Room.value_or(0), "byte");
        // Only a saturated room whose message begins with the checked count is rewritten:
        // room=2**70 was checked as 2**63 - 1 bytes, and the text then begins with 2**70 written
        // out instead.
        if (room && room->Value == INT64_MAX && text.starts_with(checked))
            text.replace(0, checked.size(), "a room of " + room->Decimal() + " bytes");
        // Only TInsertError is reworded and mapped here; other exceptions leave as they were
        // thrown and reach the module's translator.
        throw TModuleError(KindOf(error.Kind), text);
    }
}

}  // namespace

// The keywords are bound in the order of Insert's parameters, with None or False as defaults, so a
// script gives only image, offset and one of stream, tiles and sheet.
void BindInsert(py::module_& module) {
    module.def("insert", &Insert, "image"_a, "offset"_a, "stream"_a = py::none(), "tiles"_a = py::none(),
               "sheet"_a = py::none(), "room"_a = py::none(), "fill"_a = py::none(), "new_count"_a = false,
               "palette"_a = py::none(), "layout"_a = py::none(), "smallest"_a = false,
               "over_streams"_a = false, "patch_format"_a = py::none(),
               "insert(image, offset, stream=None, tiles=None, sheet=None, room=None, fill=None,\n"
               "       new_count=False, palette=None, layout=None, smallest=False, over_streams=False,\n"
               "       patch_format=None) -> bytes\n"
               "\n"
               "The new image: image with a new stream at offset, in place of the stream there, as\n"
               "zedrin insert writes it; image itself is left as it was. The new stream is given as\n"
               "one of: stream, a packed stream (bytes after its end are left out, with a\n"
               "UserWarning); tiles, planar tiles packed as compress() packs them; sheet, a PNG tile\n"
               "sheet read with palette as sheet_from_png() reads it, then packed. A sheet that records\n"
               "no layout is read in the one in which more of the tiles it replaces come back in place,\n"
               "and refused (SheetError) where that asks for 8x16 or the two tie; layout='8x8' or\n"
               "'8x16' says it, and is refused where the sheet records another.\n"
               "\n"
               "Where the new tiles are those at offset already, the image comes back as it was. The\n"
               "new stream must fit the room: by default the exact length of the stream now at offset,\n"
               "or room bytes (DoesNotFitError); tiles are packed in the smallest form where the\n"
               "default one does not fit, or with smallest=True. Bytes of the room after it are left as\n"
               "they were, or set to fill. The room may not reach into another stream that scan()\n"
               "lists (Error) unless over_streams=True. The new stream must hold the tile count of the\n"
               "stream it replaces unless new_count=True (TileCountError), and the new image must\n"
               "decode at offset to its tiles (NotGivenBackError). Raises OffsetError for an offset\n"
               "outside image; a note (as where the bytes at offset are no stream) is a UserWarning.\n"
               "\n"
               "With patch_format 'ips' or 'bps', it gives instead the patch that turns image into the\n"
               "new image, as diff() makes it and zedrin insert --patch writes it.");
}
