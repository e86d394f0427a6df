// scan: the packed streams of an image, found by the stream rules on every core.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "Bindings.h"
#include "BufferView.h"
#include "ModuleArguments.h"
#include "ModuleErrors.h"
#include "OffsetErrors.h"
#include "OffsetText.h"
#include "StreamScanner.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// Offsets end at $7FFFFFFF, as everywhere else in the module and the command line, so that every
// offset listed is one that decompress(), info() and insert() take.
constexpr std::uint64_t OffsetsEnd = std::uint64_t{INT32_MAX} + 1;

// Checks one end of a scan range and returns it, refusing in order a negative value, one past
// largest, and one past the data's size. A value equal to size passes, so start equal to size
// gives an empty range. Start is given INT32_MAX as largest because it must itself be an offset.
// Stop is exclusive and is given OffsetsEnd, so stop may be $80000000, while $80000001 is refused
// in words that name $80000000 as the end.
std::uint64_t RangeEnd(const TIntArgument& value, const char* name, std::uint64_t size,
                       std::uint64_t largest) {
    if (value.Value < 0)
        throw TModuleError(TErrorKind::OffsetError, NegativeOffsetText(value.Decimal(), name));
    if (static_cast<std::uint64_t>(value.Value) > largest)
        throw TModuleError(TErrorKind::OffsetError,
                           largest == OffsetsEnd
                               ? std::string(name) + " " + value.HexText() +
                                     " lies beyond $80000000, the end of the largest offset, $7FFFFFFF"
                               : BeyondLargestOffsetText(value.HexText(), name));
    if (static_cast<std::uint64_t>(value.Value) > size)
        throw TModuleError(TErrorKind::OffsetError,
                           BeyondEndText(std::string(name) + " " + value.HexText(), BufferName, size));
    return static_cast<std::uint64_t>(value.Value);
}

// min_tiles and threads are checked before the data buffer is opened; start and stop need the
// data's size, so they are checked after.
std::vector<TFoundStream> Scan(const py::object& data, const py::object& minTilesGiven, bool all,
                               const py::object& startGiven, const py::object& stopGiven,
                               const py::object& threadsGiven) {
    const std::uint32_t minTiles = CheckedMinTiles(minTilesGiven);
    const TIntArgument start = IntArgument(startGiven);
    const std::optional<TIntArgument> stop = OptionalIntArgument(stopGiven);
    const std::optional<TIntArgument> threads = OptionalIntArgument(threadsGiven);
    if (threads && (threads->Value < 1 || threads->Value > MaxScanThreads))
        throw TModuleError(TErrorKind::Error, "threads is 1 to " + std::to_string(MaxScanThreads) + ", not " +
                                                  threads->Decimal());
    const TBufferView view(data);
    const std::span<const std::uint8_t> image = view.Bytes();
    const std::uint64_t from = RangeEnd(start, "start", image.size(), INT32_MAX);
    // Without stop the end defaults to the data's size, which may lie past the last offset that
    // can be listed: 3 GiB of data is refused here, while stop=0x80000000 scans its first 2 GiB.
    if (!stop && image.size() > OffsetsEnd)
        throw TModuleError(TErrorKind::OffsetError,
                           std::string(BufferName) + " is larger than the " +
                               CountedNoun(OffsetsEnd, "byte") +
                               " whose offsets scan lists; give stop, or cut it into parts");
    const std::uint64_t to = stop ? RangeEnd(*stop, "stop", image.size(), OffsetsEnd) : image.size();
    // from equal to to passes and gives an empty range.
    if (from > to)
        throw TModuleError(TErrorKind::OffsetError,
                           "start " + OffsetHex(from) + " lies after stop " + OffsetHex(to));
    // The GIL stays released until the function returns; the vector becomes a Python list only
    // after this guard has taken the GIL back, and the view keeps image valid until then.
    const py::gil_scoped_release released;
    // Threads is 0 when threads is None, which leaves the choice of thread count to ScanImage.
    return ScanImage(image, {.MinTiles = minTiles,
                             .All = all,
                             .From = from,
                             .To = to,
                             .Threads = threads ? static_cast<unsigned>(threads->Value) : 0u});
}

}  // namespace

void BindScan(py::module_& module) {
    // The class gets no constructor from Python, so its objects come only from scan(), and every
    // property is read-only.
    py::class_<TFoundStream>(module, "FoundStream",
                             "A stream that scan() found: a line of zedrin scan, an object of its --json.")
        .def_property_readonly(
            "offset", [](const TFoundStream& s) { return s.Offset; }, "Where the stream begins in the data.")
        .def_property_readonly(
            "tiles", [](const TFoundStream& s) { return BytesOf(s.Tiles); },
            "The planar tiles, 16 bytes a tile, as decompress() gives them and scan --extract writes them.")
        .def_property_readonly(
            "tile_count", [](const TFoundStream& s) { return s.Facts.Tiles; }, "The number of tiles.")
        .def_property_readonly(
            "length", [](const TFoundStream& s) { return s.Facts.Length; }, "The exact length in bytes.")
        .def_property_readonly(
            "segments", [](const TFoundStream& s) { return s.Facts.Segments; }, "The table headers read.")
        .def_property_readonly(
            "exact", [](const TFoundStream& s) { return s.Exact; },
            "Whether compress() of its tiles gives back exactly its bytes ('exact', else 'differs').")
        .def_property_readonly(
            "overlaps", [](const TFoundStream& s) { return s.Overlaps; },
            "The offset of the listed stream that it begins inside, or None.")
        .def_property_readonly(
            "chance_per_mib", [](const TFoundStream& s) { return s.Chance; },
            "How many candidates of at least as many tiles (exact ones, where it is exact) random bytes\n"
            "give a MiB, as measured on 4 GiB of them; None where the measurement met none.")
        .def(
            "as_dict",
            [](const TFoundStream& s) {
                // Here "tiles" is the tile count, as in the --json object, whereas the tiles
                // property gives the tile bytes.
                py::dict object("offset"_a = s.Offset, "tiles"_a = s.Facts.Tiles, "length"_a = s.Facts.Length,
                                "segments"_a = s.Facts.Segments, "exact"_a = s.Exact);
                // The overlaps key appears only for a stream that begins inside another one, so a
                // script must test for the key.
                if (s.Overlaps) object["overlaps"] = *s.Overlaps;
                // chance_per_mib is always written, as None where the measurement met none, after
                // overlaps when that is present.
                object["chance_per_mib"] = s.Chance;
                return object;
            },
            "The object that zedrin scan --json lists for the stream, with the same keys in the same order.")
        .def("__repr__", [](const TFoundStream& s) {
            // The repr shows only the offset, the two counts and whether the stream is exact, not
            // its tile bytes.
            return "<zedrin.FoundStream at " + OffsetHex(s.Offset) + ": " +
                   CountedNoun(s.Facts.Tiles, "tile") + ", " + CountedNoun(s.Facts.Length, "byte") + ", " +
                   (s.Exact ? "exact" : "differs") + ">";
        });

    // The keywords are bound in the order of Scan's parameters; a script passing only data gets
    // min_tiles 4, a start of 0, the whole data and the default thread count.
    module.def("scan", &Scan, "data"_a, "min_tiles"_a = 4, "all"_a = false, "start"_a = 0,
               "stop"_a = py::none(), "threads"_a = py::none(),
               "scan(data, min_tiles=4, all=False, start=0, stop=None, threads=None) -> list[FoundStream]\n"
               "\n"
               "The packed streams of data whose offsets lie from start up to, not including, stop (the\n"
               "end of data by default), in increasing order of offset: the list that zedrin scan\n"
               "--json gives. A stream keeps the rules of zedrin scan and holds at least min_tiles\n"
               "tiles (1 to 255); a candidate that lies wholly within a stream already listed is left\n"
               "out as zedrin scan leaves it out, unless all=True. The scan runs on the given number\n"
               "of threads (1 to 1024), by default one a processor that the process may use (its\n"
               "affinity, and its CPU quota), and lets other Python threads run meanwhile; several\n"
               "threads may scan the same data at once. Offsets end at $7FFFFFFF, as for decompress(),\n"
               "info() and insert(): data of more than 2 GiB needs a stop of at most $80000000. Raises\n"
               "Error for a threads outside 1 to 1024, OffsetError for a start or stop beyond the end\n"
               "of data or beyond the largest offset, a start after stop, or data past 2 GiB without\n"
               "stop.");
}
