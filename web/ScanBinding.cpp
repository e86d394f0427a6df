// The scan and the decode at an offset, for the page's Streams table.
#include <emscripten/emscripten.h>

#include <stdexcept>

#include "Codec.h"
#include "OffsetErrors.h"
#include "OffsetText.h"
#include "Report.h"
#include "Result.h"
#include "StreamScanner.h"

extern "C" {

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
        TDecodedStream decoded = DecodeFresh(Given(image, size).subspan(offset));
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
}
