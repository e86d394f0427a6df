// The tile codec object and the state it shares with every codec operation of the program run.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "Bytes.h"
#include "PackedFormat.h"
#include "RowState.h"
#include "TilePlanes.h"

class TWidePricer;

// One slot of a successor table.
struct TSuccEntry {
    std::uint8_t Color;
    std::uint16_t Freq;    // coder only
    std::uint8_t Code;     // coder only, right-aligned
    std::uint8_t CodeLen;  // coder only, 0-3
};

struct TDecompressCounts {
    std::uint32_t Consumed;  // packed bytes fetched, always even
    std::uint32_t Produced;  // raw bytes written, 16 per tile
};

// One fresh object serves exactly one Compress or one Decompress. It works on the caller's arrays
// in place and never resizes them; the caller sizes them beforehand. It checks no bounds of its
// own beyond never touching memory outside PackedData and reports no errors.
class TCODEC {
public:
    // The caller's row state, which the operation reads and leaves as its last row.
    explicit TCODEC(TRowState& rowState) : PrevRow(rowState.PrevRow) {}
    TCODEC(const TCODEC&) = delete;
    TCODEC& operator=(const TCODEC&) = delete;

    std::uint32_t RawPos = 0;
    std::uint32_t PackedPos = 0;
    std::span<std::uint8_t> RawData;
    std::span<std::uint8_t> PackedData;
    std::uint32_t RawSize = 0;
    std::uint32_t BitBuffer = 0;
    std::uint8_t BitCount = 0;
    std::uint8_t TileCount = 0;
    TSuccEntry Succ[4][4] = {};  // [slot][colour]
    std::uint8_t SuccCount[4] = {};
    TPixelTile Pixels[256] = {};
    std::uint8_t SegLen[256] = {};
    std::uint8_t (&PrevRow)[8];
    std::uint32_t HeadersRead = 0;  // decoder: table headers read, one a segment

    // Bit streams, most significant bit first.
    void WriteBits(std::uint32_t value, std::uint8_t n);
    void FlushBits();
    void ResetTables();

    // Decoder.
    TDecompressCounts Decompress(TBytes& packed, TBytes& raw);

    // After a decoding: the bytes that hold the bits read, the exact length of the stream. It is
    // PackedPos, or one less when the stream ends within the first byte of its last pair.
    std::uint32_t StreamLength() const;
    // After a decoding: how many bytes of StreamLength lay beyond the end of PackedData and were
    // read as 0, so the tiles are not what the stream's author wrote.
    std::uint32_t BytesPastEnd() const;

    // Planner and compressor.
    std::uint32_t Compress(TBytes& raw, TBytes& packed, std::int32_t size);
    void PlanSegments();
    // Walks the chosen chain back from node cur to node from and records the segments in SegLen;
    // predecessor[node] is the node before node on the cheapest chain from node from.
    void TraceSegments(const std::uint32_t* predecessor, std::uint32_t from, std::uint32_t cur);

    // The least-cost stream that the format allows with this coder's tables: every tile priced,
    // the last one too, and a segment after the first may open with a repeat of the row before it.
    // Not the stream that Compress gives; it decodes to the same tiles.
    std::uint32_t CompressSmallest(TBytes& raw, TBytes& packed, std::int32_t size);
    void PlanSmallestSegments();

    // The step of a compression before its plan: taking the caller's arrays and the whole tiles of
    // raw into Pixels, with SegLen all 1.
    void LoadTiles(TBytes& raw, TBytes& packed, std::int32_t size);

private:
    // The planner and the writer over one pricing of the tiles: the writer takes each segment's
    // pair counts and repeated rows from it, and leaves the same bits, the same PrevRow and the same
    // bit writer as the plain coder's segments one after the other (reference/SegmentCoder.h).
    void PlanSegments(const TWidePricer& pricer);
    void PlanSmallestSegments(const TWidePricer& pricer);
    void WritePlannedSegments(const TWidePricer& pricer, bool laterSegmentsMayRepeat);

    void StoreByte(std::uint8_t value);
};
