// decompress, compress and info: one stream at a time.
#include <pybind11/pybind11.h>

#include "Bindings.h"
#include "BreakReason.h"
#include "BufferView.h"
#include "Codec.h"
#include "ModuleArguments.h"
#include "ModuleErrors.h"
#include "OffsetText.h"
#include "Report.h"
#include "StreamScanner.h"
#include "TileCountTexts.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// Pairs a decoded stream with the offset it was decoded from, which is the offset after
// CheckedOffset has checked it.
struct TDecodedAt {
    std::int32_t Offset;
    TDecodedStream Stream;
};

// Holds what info() reports, together with the two values that Reason needs again whenever the
// reason property, as_dict or a repr is read.
struct TInfoAt {
    std::int32_t Offset;
    TInspectedStream Info;
    // Taken from a second, full decode in Info, not from the inspection.
    std::uint32_t BytesPastEnd;
    // Kept so that the reason text can quote the same min_tiles that rule 1 was judged with.
    std::uint32_t MinTiles;

    // The "min_tiles=" label makes a rule-1 reason name the Python argument rather than the
    // command line's --min-tiles.
    std::string Reason() const { return BreakReason(Info.Facts, BytesPastEnd, MinTiles, "min_tiles="); }
};

// The data from the offset of a stream on; at is the offset, checked as CheckedOffset checks it.
std::span<const std::uint8_t> FromOffset(const TBufferView& view, const TIntArgument& offset,
                                         std::int32_t& at) {
    // Raises for an offset outside the data, so the subspan below never starts past the end; an
    // offset equal to the size would give an empty span.
    at = CheckedOffset(offset, view.Bytes().size());
    return view.Bytes().subspan(static_cast<std::size_t>(at));
}

// The view holds the buffer only until DecodeAlone returns, so the result must not point into the
// script's bytes.
TDecodedAt Decompress(const py::object& data, const py::object& offset) {
    // The offset argument is converted before the buffer is taken, so a bad offset argument is
    // refused without exporting a buffer.
    const TIntArgument given = IntArgument(offset);
    const TBufferView view(data);
    std::int32_t at;
    const std::span<const std::uint8_t> from = FromOffset(view, given, at);
    return {at, DecodeAlone(from)};
}

// Checks run in order: too many whole tiles, then no whole tile, then a warning for leftover
// bytes. Only after all of them does packing start.
py::bytes Compress(const py::object& tiles, bool smallest) {
    const TBufferView view(tiles);
    const std::span<const std::uint8_t> bytes = view.Bytes();
    // The count is of whole tiles only. For example, 4096 bytes give 256 tiles and are refused,
    // while 4095 bytes give 255 tiles and pass.
    CheckStreamTiles(bytes.size() / PackedFormat::TileBytes, WholeTilesText(bytes.size()));
    try {
        // For example, a buffer of 10 bytes holds no whole tile and is refused here, before the
        // leftover warning can be issued.
        CheckSomeWholeTile(bytes.size(), BufferName);
    } catch (const TNoWholeTileError& refusal) {
        // Raised again as the module's Error, which is what the docstring promises for no whole
        // tile.
        throw TModuleError(TErrorKind::Error, refusal.what());
    }
    // For example, 40 bytes give 2 tiles with 8 bytes left over; those 8 bytes are named in the
    // warning and are not packed.
    if (const std::size_t rest = bytes.size() % PackedFormat::TileBytes; rest != 0) {
        const std::string note = LeftOutText(BufferName, rest);
        // A nonzero return means the warning was turned into an exception, for example under a
        // warnings "error" filter, so that exception is raised instead of going on.
        if (PyErr_WarnEx(PyExc_UserWarning, note.c_str(), 1) != 0) throw py::error_already_set();
    }
    TPacked packed;
    // Only the smallest packing lets other threads run. The view's span stays valid while the GIL
    // is released, because the view is held until the function returns.
    if (smallest) {
        const py::gil_scoped_release released;
        packed = PackAlone(bytes, TPacking::Smallest);
    } else {
        packed = PackAlone(bytes, TPacking::Default);
    }
    // The packed bytes are returned as a new bytes object built from the stream.
    return BytesOf(packed.Stream);
}

// Both arguments are converted and checked before the buffer is taken, in the same order as in
// Decompress.
TInfoAt Info(const py::object& data, const py::object& offset, const py::object& minTilesGiven) {
    const TIntArgument given = IntArgument(offset);
    const std::uint32_t minTiles = CheckedMinTiles(minTilesGiven);
    const TBufferView view(data);
    std::int32_t at;
    const std::span<const std::uint8_t> from = FromOffset(view, given, at);
    TInspectedStream stream = InspectStream(from, minTiles);
    // The stream is decoded again only to learn how many bytes of its length lie past the end of
    // the data.
    const std::uint32_t pastEnd = DecodeAlone(from).PastEnd;
    // The inspection is moved into the result rather than copied.
    return {at, std::move(stream), pastEnd, minTiles};
}

}  // namespace

// Registers the two result types and the three functions. Each function's docstring starts with
// its signature line, which PublishAsBuiltins later rewrites into the text signature.
void BindCodec(py::module_& module) {
    // Every property of this class is read-only, and each reads straight from the decoded stream
    // or the offset.
    py::class_<TDecodedAt>(module, "DecodedStream",
                           "The stream that decompress() decoded: its tiles and what zedrin info tells "
                           "of its size.")
        .def_property_readonly(
            "tiles", [](const TDecodedAt& d) { return BytesOf(d.Stream.Tiles); },
            "The planar tiles, 16 bytes a tile, as zedrin decompress writes them.")
        .def_property_readonly(
            "tile_count", [](const TDecodedAt& d) { return d.Stream.TileCount(); }, "The number of tiles.")
        .def_property_readonly(
            "offset", [](const TDecodedAt& d) { return d.Offset; }, "Where the stream begins in the data.")
        .def_property_readonly(
            "length", [](const TDecodedAt& d) { return d.Stream.Length; },
            "The exact length in bytes: the bits the decoder reads, rounded up to a byte.")
        .def_property_readonly(
            "span", [](const TDecodedAt& d) { return d.Stream.Consumed; },
            "The bytes fetched, in whole pairs, as the report counts them (always even).")
        .def_property_readonly(
            "segments", [](const TDecodedAt& d) { return d.Stream.Segments; }, "The table headers read.")
        .def_property_readonly(
            "past_end", [](const TDecodedAt& d) { return d.Stream.PastEnd != 0; },
            "Whether the stream ran past the end of the data (those bytes read as 0).")
        .def_property_readonly(
            "bytes_past_end", [](const TDecodedAt& d) { return d.Stream.PastEnd; },
            "How many bytes of length lie beyond the end of the data.")
        .def_property_readonly(
            "report", [](const TDecodedAt& d) { return DecompressReport(d.Offset, d.Stream.Consumed, "\n"); },
            "The two lines of the report, as zedrin decompress prints them, without the last newline.")
        .def("__repr__", [](const TDecodedAt& d) {
            // The offset is non-negative once checked, so the cast to unsigned keeps its value.
            return "<zedrin.DecodedStream at " + OffsetHex(static_cast<std::uint32_t>(d.Offset)) + ": " +
                   CountedNoun(d.Stream.TileCount(), "tile") + ", " + CountedNoun(d.Stream.Length, "byte") +
                   ">";
        });

    // The properties read the inspected facts, except for past_end and bytes_past_end, which come
    // from the separate decode.
    py::class_<TInfoAt>(module, "StreamInfo",
                        "What info() tells of a stream: what zedrin info --json gives, and its report.")
        .def_property_readonly(
            "offset", [](const TInfoAt& i) { return i.Offset; }, "Where the stream begins in the data.")
        .def_property_readonly(
            "tile_count", [](const TInfoAt& i) { return i.Info.Facts.Tiles; }, "The number of tiles.")
        .def_property_readonly(
            "segments", [](const TInfoAt& i) { return i.Info.Facts.Segments; }, "The table headers read.")
        .def_property_readonly(
            "length", [](const TInfoAt& i) { return i.Info.Facts.Length; },
            "The exact length in bytes: the bits the decoder reads, rounded up to a byte.")
        .def_property_readonly(
            "span", [](const TInfoAt& i) { return i.Info.Facts.Consumed; },
            "The bytes fetched, in whole pairs, as the report counts them.")
        .def_property_readonly(
            "past_end", [](const TInfoAt& i) { return i.BytesPastEnd != 0; },
            "Whether the stream runs past the end of the data.")
        .def_property_readonly(
            "bytes_past_end", [](const TInfoAt& i) { return i.BytesPastEnd; },
            "How many bytes of length lie beyond the end of the data.")
        .def_property_readonly(
            "exact", [](const TInfoAt& i) { return i.Info.Exact; },
            "Whether compress() of its tiles gives back exactly its bytes.")
        .def_property_readonly(
            "rule", [](const TInfoAt& i) { return i.Info.Facts.Break.Rule; },
            "The first rule of scan() that the stream breaks, 1 to 8; 0 when it keeps every one.")
        .def_property_readonly(
            "reason", [](const TInfoAt& i) { return i.Reason(); },
            "Why the stream breaks that rule, in words; empty when it keeps every rule. Where rule 1 is\n"
            "broken, it names min_tiles=, where zedrin info names --min-tiles.")
        .def_property_readonly(
            "report",
            [](const TInfoAt& i) { return DecompressReport(i.Offset, i.Info.Facts.Consumed, "\n"); },
            "The two lines of the report, as zedrin decompress prints them.")
        .def(
            "as_dict",
            [](const TInfoAt& i) {
                // Python dicts keep insertion order, so the keys come out in the order written
                // here, which is the order of zedrin info --json.
                const TStreamFacts& facts = i.Info.Facts;
                // past_end becomes a bool here, while bytes_past_end is not included in the dict.
                return py::dict("offset"_a = i.Offset, "tiles"_a = facts.Tiles, "segments"_a = facts.Segments,
                                "length"_a = facts.Length, "span"_a = facts.Consumed,
                                "past_end"_a = i.BytesPastEnd != 0, "exact"_a = i.Info.Exact,
                                "rule"_a = facts.Break.Rule, "reason"_a = i.Reason());
            },
            "The object that zedrin info --json prints for the offset, with the same keys in the same order\n"
            "(its reason naming min_tiles= for --min-tiles).")
        .def("__repr__", [](const TInfoAt& i) {
            // The repr also shows the broken rule, 0 when the stream keeps every rule.
            return "<zedrin.StreamInfo at " + OffsetHex(static_cast<std::uint32_t>(i.Offset)) + ": " +
                   CountedNoun(i.Info.Facts.Tiles, "tile") + ", " + CountedNoun(i.Info.Facts.Length, "byte") +
                   ", rule " + std::to_string(i.Info.Facts.Break.Rule) + ">";
        });

    // The name must match an entry of PublishAsBuiltins' name list, and the docstring's first line
    // must stay "name(args) -> Type" followed by an empty line for its rewrite to work.
    module.def("decompress", &Decompress, "data"_a, "offset"_a = 0,
               "decompress(data, offset=0) -> DecodedStream\n"
               "\n"
               "Decodes the packed stream that begins at offset of data, as zedrin decompress does: at\n"
               "most 16383 bytes are read from there, bytes past the end read as 0. data is anything\n"
               "with the buffer protocol. Raises OffsetError for an offset outside data.");
    // smallest is a plain bool, so pybind11 converts it before Compress runs.
    module.def("compress", &Compress, "tiles"_a, "smallest"_a = false,
               "compress(tiles, smallest=False) -> bytes\n"
               "\n"
               "The packed stream of planar tiles (16 bytes a tile, at most 255 tiles), the same bytes\n"
               "as zedrin compress writes. Up to 15 bytes after the last whole tile are left out, with a\n"
               "UserWarning. smallest=True gives the shortest stream the format allows, as zedrin\n"
               "compress --smallest, and lets other threads run meanwhile. Raises TooManyTilesError\n"
               "for more than 255 tiles, and Error for no whole tile.");
    // The default of 4 for min_tiles is passed to CheckedMinTiles like any value the script gives.
    module.def("info", &Info, "data"_a, "offset"_a = 0, "min_tiles"_a = 4,
               "info(data, offset=0, min_tiles=4) -> StreamInfo\n"
               "\n"
               "What zedrin info --json tells of the stream at offset of data: its tiles, segments,\n"
               "exact length, span, whether it runs past the end, whether compress() gives back its\n"
               "bytes, and the first rule of scan() it breaks and why. min_tiles is the least tile\n"
               "count of rule 1, as for scan(). Raises OffsetError for an offset outside data.");
}
