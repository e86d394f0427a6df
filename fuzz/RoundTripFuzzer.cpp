// The compressor on arbitrary tiles: whatever 0 to 255 tiles come in, the stream that comes out
// fits the output sized for the longest stream of that many tiles, decodes back to the same tiles
// whatever row the decoder starts from, adds up to the counted cost of the segments of its plan,
// and is the same every time. The planner's plan and bytes are those of the plain relaxation it
// stands for, and the smallest form is no longer and decodes alike. Inputs longer than a tile file
// can be are cut to 255 whole tiles.
#include <algorithm>
#include <memory>
#include <vector>

#include "FuzzCheck.h"
#include "PackedFormat.h"
#include "ReferencePlanner.h"
#include "SegmentCoder.h"
#include "TCODEC.h"

namespace {

constexpr std::size_t LongestInput = 4095;  // 255 whole tiles and at most 15 bytes after them, never read

enum class TPlanner { Planner, Relaxation, Smallest };

// The row state of one input's run, carried from each codec operation to the next.
TRowState RowState = TRowState::NoColorRow();

struct TCompressed {
    TBytes Packed;                       // exactly the stream
    std::vector<std::uint8_t> Segments;  // the plan: the length of each segment, in tile order
    std::uint32_t PlannedBits;           // 8 for the tile count and the counted cost of each segment
};

TCompressed CompressTiles(TBytes raw, std::int32_t size, TPlanner planner) {
    const std::uint32_t tiles = static_cast<std::uint32_t>(size) / PackedFormat::TileBytes;
    TBytes packed(PackedFormat::MaxPackedBytes(tiles), 0);
    const auto codec = std::make_unique<TCODEC>(RowState);
    std::uint32_t length = 0;
    switch (planner) {
        case TPlanner::Planner:
            length = codec->Compress(raw, packed, size);
            break;
        case TPlanner::Relaxation:
            length = CompressByRelaxation(*codec, raw, packed, size);
            break;
        case TPlanner::Smallest:
            length = codec->CompressSmallest(raw, packed, size);
            break;
    }
    // The codec drops a byte it has no room for, so a stream beyond the bound shows only in its length.
    ZEDRIN_CHECK(length <= packed.size());
    ZEDRIN_CHECK(codec->TileCount == tiles);

    TCompressed result{{}, {}, PackedFormat::TileCountBits};
    for (std::uint32_t first = 0; first < tiles; first += codec->SegLen[first]) {
        ZEDRIN_CHECK(codec->SegLen[first] >= 1 && first + codec->SegLen[first] <= tiles);
        result.Segments.push_back(codec->SegLen[first]);
        // Only Compress's segments all open with a row sent in full, as CodeSegment counts them.
        if (planner != TPlanner::Smallest)
            result.PlannedBits += static_cast<std::uint32_t>(
                CodeSegment(*codec, static_cast<std::int32_t>(first), codec->SegLen[first], false));
    }
    packed.resize(length);
    result.Packed = packed;
    return result;
}

// No stream's first row is sent as a repeat, so the row a previous operation left cannot matter:
// the decoder starts from one drawn from the tiles.
void ExpectDecodesTo(TBytes packed, const TBytes& tiles, const std::uint8_t* data, std::size_t size) {
    for (int x = 0; x < 8; ++x)
        RowState.PrevRow[x] = size == 0 ? 0 : static_cast<std::uint8_t>(data[x % size] >> 6);
    TBytes raw(tiles.size(), 0);
    const auto decoder = std::make_unique<TCODEC>(RowState);
    const TDecompressCounts counts = decoder->Decompress(packed, raw);
    ZEDRIN_CHECK(raw == tiles);
    ZEDRIN_CHECK(counts.Produced == raw.size());
    ZEDRIN_CHECK(counts.Consumed == (packed.size() + 1) / 2 * 2);
    ZEDRIN_CHECK(decoder->StreamLength() == packed.size() && decoder->BytesPastEnd() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > LongestInput) size = PackedFormat::MaxTiles * PackedFormat::TileBytes;
    const TBytes input(data, data + size);
    const auto inputSize = static_cast<std::int32_t>(size);
    const std::uint32_t tiles = static_cast<std::uint32_t>(size) / PackedFormat::TileBytes;
    const TBytes tileBytes(input.begin(), input.begin() + PackedFormat::TileBytes * tiles);

    RowState = TRowState::NoColorRow();
    const TCompressed planned = CompressTiles(input, inputSize, TPlanner::Planner);
    ZEDRIN_CHECK(planned.Packed.size() == (planned.PlannedBits + 7) / 8);
    ExpectDecodesTo(planned.Packed, tileBytes, data, size);

    // Again, from the row the decoding left, with the bytes after the last whole tile gone: the same stream.
    const TCompressed again =
        CompressTiles(tileBytes, static_cast<std::int32_t>(tileBytes.size()), TPlanner::Planner);
    ZEDRIN_CHECK(again.Packed == planned.Packed);

    // The planner equals the plain relaxation it stands for: the same cut, the same bytes.
    const TCompressed reference = CompressTiles(input, inputSize, TPlanner::Relaxation);
    ZEDRIN_CHECK(reference.Segments == planned.Segments);
    ZEDRIN_CHECK(reference.Packed == planned.Packed);

    const TCompressed smallest = CompressTiles(input, inputSize, TPlanner::Smallest);
    ZEDRIN_CHECK(smallest.Packed.size() <= planned.Packed.size());
    ExpectDecodesTo(smallest.Packed, tileBytes, data, size);
    return 0;
}
