/*
 * Turns the Python arguments of the module's functions into checked C++ values, with the same
 * refusals for every function. Integers of any size become a 64-bit value that saturates at the
 * ends of its range and keeps the Python int for the messages. Offsets, tile counts, palettes,
 * layouts and patch format names are then checked against their ranges. Each check throws
 * TModuleError of a kind that the module's translator turns into the matching zedrin exception,
 * while Python errors already set (a TypeError from __index__, say) leave as error_already_set.
 */
#include "ModuleArguments.h"

#include <array>

#include "ModuleErrors.h"
#include "OffsetErrors.h"
#include "PackedFormat.h"
#include "Patch.h"
#include "TileCountTexts.h"

namespace py = pybind11;

namespace {

// Starts from the default palette of TSheetOptions, so None gives the defaults unchanged; any
// other value must give all four colours.
std::array<std::uint32_t, 4> PaletteFrom(const py::object& palette) {
    std::array<std::uint32_t, 4> colors = TSheetOptions{}.Palette;
    if (palette.is_none()) return colors;
    // A str is also a sequence, so the text form has to be tried first; otherwise a string would
    // be read as a sequence of characters and refused entry by entry.
    if (py::isinstance<py::str>(palette)) {
        const auto text = palette.cast<std::string>();
        if (!TryParsePalette(text, colors))
            throw TModuleError(TErrorKind::SheetError, InvalidPaletteText(text));
        return colors;
    }
    // The refusal quotes the repr of what was given, since a non-string has no text of its own to
    // quote.
    const auto refuse = [&] {
        return TModuleError(TErrorKind::SheetError,
                            InvalidPaletteText(py::repr(palette).cast<std::string>()));
    };
    if (!py::isinstance<py::sequence>(palette) || py::len(palette) != colors.size()) throw refuse();
    const auto entries = palette.cast<py::sequence>();
    for (std::size_t c = 0; c < colors.size(); ++c) {
        const py::object entry = entries[c];
        // PyIndex_Check refuses floats and strings before IntArgument sees them, so they raise
        // SheetError here rather than the TypeError that IntArgument would raise.
        if (!PyIndex_Check(entry.ptr())) throw refuse();
        const std::int64_t value = IntArgument(entry).Value;
        // Each colour is a 24-bit 0xRRGGBB value; a huge integer saturates in IntArgument and
        // still lands outside this range.
        if (value < 0 || value > 0xFFFFFF) throw refuse();
        colors[c] = static_cast<std::uint32_t>(value);
    }
    return colors;
}

}  // namespace

// Written from the Python int, not from Value, so a number past 64 bits appears exactly as given
// rather than as the saturated value.
std::string TIntArgument::Decimal() const {
    return py::str(static_cast<py::handle>(Number)).cast<std::string>();
}

// Python's format pads to six uppercase hex digits and widens past them, e.g. 255 gives "$0000FF"
// and 2**32 gives "$100000000".
std::string TIntArgument::HexText() const {
    return "$" + py::str("{:06X}").format(Number).cast<std::string>();
}

TIntArgument IntArgument(py::handle object) {
    // PyNumber_Index calls __index__, so ints and int-like objects pass while a float or str
    // raises TypeError; the new reference it returns is taken over by reinterpret_steal.
    const auto number = py::reinterpret_steal<py::int_>(PyNumber_Index(object.ptr()));
    if (!number) throw py::error_already_set();
    int overflow = 0;
    // On overflow the call returns -1 with no error set and marks the sign in overflow, e.g. 2**70
    // gives overflow 1 and Value INT64_MAX, while Number still holds 2**70.
    const long long value = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    // -1 is itself a valid value, so it means failure only when an error is also set.
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    return {overflow > 0 ? INT64_MAX : overflow < 0 ? INT64_MIN : static_cast<std::int64_t>(value), number};
}

std::optional<TIntArgument> OptionalIntArgument(const py::object& object) {
    if (object.is_none()) return std::nullopt;
    return IntArgument(object);
}

std::int32_t CheckedOffsetValue(const TIntArgument& offset) {
    if (offset.Value < 0) throw TModuleError(TErrorKind::OffsetError, NegativeOffsetText(offset.Decimal()));
    if (offset.Value > INT32_MAX)
        throw TModuleError(TErrorKind::OffsetError, BeyondLargestOffsetText(offset.HexText()));
    return static_cast<std::int32_t>(offset.Value);
}

std::int32_t CheckedOffset(const TIntArgument& offset, std::uint64_t size) {
    const std::int32_t at = CheckedOffsetValue(offset);
    // The offset must be where a stream begins, so an offset equal to size is refused, and data of
    // size 0 refuses every offset.
    if (static_cast<std::uint64_t>(at) >= size)
        throw TModuleError(TErrorKind::OffsetError, OffsetOutsideText(offset.HexText(), BufferName, size));
    return at;
}

py::bytes BytesOf(std::span<const std::uint8_t> bytes) {
    return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::uint32_t CheckedMinTiles(const py::object& given) {
    const TIntArgument minTiles = IntArgument(given);
    // The result is only used once it lies between 1 and PackedFormat::MaxTiles, so the cast
    // cannot lose any bits.
    if (minTiles.Value < 1 || minTiles.Value > PackedFormat::MaxTiles)
        throw TModuleError(TErrorKind::Error, "min_tiles is 1 to " + std::to_string(PackedFormat::MaxTiles) +
                                                  ", not " + minTiles.Decimal());
    return static_cast<std::uint32_t>(minTiles.Value);
}

void CheckStreamTiles(std::size_t count, const std::string& countText) {
    if (count > PackedFormat::MaxTiles)
        throw TModuleError(TErrorKind::TooManyTiles,
                           TooManyTilesText(BufferName, countText, PackedFormat::MaxTiles,
                                            "a packed stream carries at most"));
}

TSheetOptions SheetOptionsFrom(const py::object& palette, const std::optional<std::string>& layout,
                               unsigned columns) {
    // The layout is checked before the palette, so a bad layout is the refusal reported even when
    // the palette is also bad.
    if (layout && *layout != "8x8" && *layout != "8x16")
        throw TModuleError(TErrorKind::SheetError, "invalid layout '" + *layout + "': give 8x8 or 8x16");
    TSheetOptions options;
    options.Palette = PaletteFrom(palette);
    options.Columns = columns;
    // Given, the layout is a choice that a sheet recording another refuses; else the sheet's own.
    options.Layout8x16 = layout == "8x16";
    // Comparing the optional to "8x16" is false when no layout is given, so the missing case
    // leaves Layout8x16 false with LayoutGiven false.
    options.LayoutGiven = layout.has_value();
    return options;
}

TPatchFormat PatchFormatNamed(const std::string& format) {
    const std::optional<TPatchFormat> known = PatchFormatOfWord(format);
    if (!known) throw TModuleError(TErrorKind::Error, "format is 'ips' or 'bps', not '" + format + "'");
    return *known;
}
