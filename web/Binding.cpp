// The page's way into the libraries: plain C functions over bytes in the module's memory. Each call
// leaves its outcome in one result (bytes, numbers, a text) that the page reads before its next
// call; a refusal is the result's text with a negative return.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "Bytes.h"
#include "Codec.h"
#include "OffsetErrors.h"
#include "OffsetText.h"
#include "PngSheet.h"
#include "Report.h"
#include "StreamScanner.h"

namespace {

struct TResult {
    TBytes Bytes;
    std::vector<std::uint32_t> Numbers;
    std::string Text;
};

TResult Result;

int Refuse(const std::exception& error) {
    Result = {};
    Result.Text = error.what();
    return -1;
}

std::span<const std::uint8_t> Given(const std::uint8_t* data, std::uint32_t size) { return {data, size}; }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const std::uint8_t* ZedrinResultBytes() { return Result.Bytes.data(); }
EMSCRIPTEN_KEEPALIVE std::uint32_t ZedrinResultSize() {
    return static_cast<std::uint32_t>(Result.Bytes.size());
}
EMSCRIPTEN_KEEPALIVE const std::uint32_t* ZedrinResultNumbers() { return Result.Numbers.data(); }
EMSCRIPTEN_KEEPALIVE const char* ZedrinResultText() { return Result.Text.c_str(); }

// The streams whose offsets lie in [from, to), on this thread: a page that wants every core runs
// one module a worker, each over a range of its own. Numbers: six a stream, its offset, tiles,
// length, segments, 1 when exact, and 1 + the offset of the stream it overlaps (0: none).
EMSCRIPTEN_KEEPALIVE int ZedrinScan(const std::uint8_t* image, std::uint32_t size, std::uint32_t minTiles,
                                    int all, std::uint32_t from, std::uint32_t to) {
    try {
        TScanOptions options;
        options.MinTiles = minTiles;
        options.All = all != 0;
        options.From = from;
        options.To = to;
        options.Threads = 1;
        const std::vector<TFoundStream> found = ScanImage(Given(image, size), options);
        Result = {};
        for (const TFoundStream& stream : found) {
            Result.Numbers.insert(Result.Numbers.end(),
                                  {static_cast<std::uint32_t>(stream.Offset), stream.Facts.Tiles,
                                   stream.Facts.Length, stream.Facts.Segments, stream.Exact ? 1u : 0u,
                                   stream.Overlaps ? static_cast<std::uint32_t>(*stream.Overlaps) + 1 : 0u});
        }
        return static_cast<int>(found.size());
    } catch (const std::exception& error) {
        return Refuse(error);
    }
}

// The stream at offset of the image, from a fresh row state; holder names the image in a refusal.
// Bytes: its planar tiles; numbers: tiles, bytes consumed, length, bytes past the end read as 0,
// segments; text: the report.
EMSCRIPTEN_KEEPALIVE int ZedrinDecode(const std::uint8_t* image, std::uint32_t size, std::uint32_t offset,
                                      const char* holder) {
    try {
        if (offset >= size) throw std::out_of_range(OffsetOutsideText(Hex(offset), holder, size));
        TRowState rowState = TRowState::Fresh();
        TDecodedStream decoded = DecodeStream(Given(image, size).subspan(offset), rowState);
        Result = {};
        Result.Numbers = {decoded.TileCount(), decoded.Consumed, decoded.Length, decoded.PastEnd,
                          decoded.Segments};
        Result.Text = DecompressReport(static_cast<std::int32_t>(offset), decoded.Consumed);
        Result.Bytes = std::move(decoded.Tiles);
        return 0;
    } catch (const std::exception& error) {
        return Refuse(error);
    }
}

// The PNG sheet of planar tiles, as the command line writes it with the same options; palette: the
// four colours as 0xRRGGBB.
EMSCRIPTEN_KEEPALIVE int ZedrinSheet(const std::uint8_t* tiles, std::uint32_t size, std::uint32_t columns,
                                     int tall, const std::uint32_t* palette) {
    try {
        TSheetOptions options;
        options.Columns = columns;
        options.Tall = tall != 0;
        for (std::size_t i = 0; i < options.Palette.size(); ++i) options.Palette[i] = palette[i];
        TBytes png = WriteTileSheet(Given(tiles, size), options);
        Result = {};
        Result.Bytes = std::move(png);
        return 0;
    } catch (const std::exception& error) {
        return Refuse(error);
    }
}

// The packed stream of planar tiles. Numbers: its segments.
EMSCRIPTEN_KEEPALIVE int ZedrinCompress(const std::uint8_t* tiles, std::uint32_t size, int smallest) {
    try {
        TRowState rowState = TRowState::Fresh();
        TPacked packed =
            PackTiles(Given(tiles, size), smallest != 0 ? TPacking::Smallest : TPacking::Default, rowState);
        Result = {};
        Result.Numbers = {packed.Segments};
        Result.Bytes = std::move(packed.Stream);
        return 0;
    } catch (const std::exception& error) {
        return Refuse(error);
    }
}
}
