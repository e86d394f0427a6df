// The scan and the decode at an offset, for the page's Streams table. A module runs on one thread,
// so the page scans an image in parts, each in a worker with a module of its own
// (ZedrinCandidates), and joins what they give in one (ZedrinListStreams), as ScanImage joins its own.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>

#include "Codec.h"
#include "OffsetArgument.h"
#include "OffsetErrors.h"
#include "OffsetText.h"
#include "PackedFormat.h"
#include "Report.h"
#include "Result.h"
#include "StreamScanner.h"

namespace {

// Numbers a candidate: offset, tiles, length, segments, 1 when exact.
constexpr std::size_t CandidateNumbers = 5;

}  // namespace

extern "C" {

// The least tile count of the field's text, as --min-tiles takes it: a number of 1 to 255, in
// decimal. A refusal in the command line's words, the field named in place of the option.
EMSCRIPTEN_KEEPALIVE int ZedrinLeastTiles(const char* text) {
    std::string_view digits = text;
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::uint32_t count = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || count < 1 ||
        count > PackedFormat::MaxTiles) {
        Result = {};
        Result.Text = "Least tiles: Value " + std::string(text) + " not in range 1 to " +
                      std::to_string(PackedFormat::MaxTiles);
        return -1;
    }
    return static_cast<int>(count);
}

// Where the bytes that the part of an image of size bytes ending at offset to needs end.
EMSCRIPTEN_KEEPALIVE std::uint32_t ZedrinPartEnd(std::uint32_t to, std::uint32_t size) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(size, std::uint64_t{to} + PackedFormat::ReadWindowBytes));
}

// The candidates of the offsets [from, to) of an image, of which part holds the bytes from offset
// from to ZedrinPartEnd(to, ...). Numbers: five a candidate (CandidateNumbers).
EMSCRIPTEN_KEEPALIVE int ZedrinCandidates(const std::uint8_t* part, std::uint32_t size, std::uint32_t from,
                                          std::uint32_t to, std::uint32_t minTiles) {
    try {
        const std::vector<TFoundStream> candidates = ScanCandidates(
            Given(part, size), {.MinTiles = minTiles, .To = std::uint64_t{to} - from, .Threads = 1});
        Result = {};
        for (const TFoundStream& candidate : candidates)
            Result.Numbers.insert(
                Result.Numbers.end(),
                {static_cast<std::uint32_t>(from + candidate.Offset), candidate.Facts.Tiles,
                 candidate.Facts.Length, candidate.Facts.Segments, candidate.Exact ? 1u : 0u});
        return static_cast<int>(candidates.size());
    } catch (const std::exception& error) {
        return Refuse(error);
    }
}

// The streams that the scan lists of count candidates, as ZedrinCandidates gave them, in any
// order. Numbers: six a stream, its offset, tiles, length, segments, 1 when exact, and 1 + the
// offset of the stream it overlaps (0: none).
EMSCRIPTEN_KEEPALIVE int ZedrinListStreams(const std::uint32_t* numbers, std::uint32_t count, int all) {
    try {
        std::vector<TFoundStream> candidates(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t* n = numbers + i * CandidateNumbers;
            candidates[i].Offset = n[0];
            candidates[i].Facts.Tiles = n[1];
            candidates[i].Facts.Length = n[2];
            candidates[i].Facts.Segments = n[3];
            candidates[i].Exact = n[4] != 0;
        }
        const std::vector<TFoundStream> listed = ListStreams(std::move(candidates), all != 0);
        Result = {};
        for (const TFoundStream& stream : listed)
            Result.Numbers.insert(Result.Numbers.end(),
                                  {static_cast<std::uint32_t>(stream.Offset), stream.Facts.Tiles,
                                   stream.Facts.Length, stream.Facts.Segments, stream.Exact ? 1u : 0u,
                                   stream.Overlaps ? static_cast<std::uint32_t>(*stream.Overlaps) + 1 : 0u});
        return static_cast<int>(listed.size());
    } catch (const std::exception& error) {
        return Refuse(error);
    }
}

// The line that ends a scan of offsets offsets of the image called name that listed streams.
EMSCRIPTEN_KEEPALIVE int ZedrinScanSummary(std::uint32_t offsets, const char* name, double seconds,
                                           std::uint32_t streams) {
    Result = {};
    Result.Text = ScanSummary(offsets, Quoted(name), seconds, streams);
    return 0;
}

// The stream at the offset that text gives, as the command line takes it, of the image called
// name, decoded from a fresh row state as zedrin decompress decodes it: from a read window.
// Bytes: its planar tiles; numbers: tiles, bytes consumed, length, bytes past the end read as 0,
// segments, the offset; text: the report.
EMSCRIPTEN_KEEPALIVE int ZedrinDecode(const std::uint8_t* image, std::uint32_t size, const char* text,
                                      const char* name) {
    try {
        const std::int32_t offset = ParseOffsetText(text);
        if (static_cast<std::uint32_t>(offset) >= size)
            throw std::out_of_range(OffsetOutsideText(text, Quoted(name), size));
        const std::uint32_t window =
            std::min<std::uint32_t>(size - static_cast<std::uint32_t>(offset), PackedFormat::ReadWindowBytes);
        TDecodedStream decoded = DecodeAlone(Given(image, size).subspan(offset, window));
        Result = {};
        Result.Numbers = {decoded.TileCount(), decoded.Consumed, decoded.Length,
                          decoded.PastEnd,     decoded.Segments, static_cast<std::uint32_t>(offset)};
        Result.Text = DecompressReport(offset, decoded.Consumed);
        Result.Bytes = std::move(decoded.Tiles);
        return 0;
    } catch (const std::exception& error) {
        return Refuse(error);
    }
}
}
