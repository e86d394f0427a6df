// The compressor on arbitrary tiles: whatever 0 to 255 tiles come in, the stream that comes out
// fits the output sized for the longest stream of that many tiles, decodes back to the same tiles
// whatever row the decoder starts from, adds up to the counted cost of the segments of its plan,
// and is the same every time. Inputs longer than a tile file can be are cut to 255 whole tiles.
#include <algorithm>
#include <memory>

#include "FuzzCheck.h"
#include "PackedFormat.h"
#include "TCODEC.h"

namespace {

constexpr std::size_t LongestInput = 4095;  // 255 whole tiles and at most 15 bytes after them, never read

struct TCompressed {
    TBytes Packed;              // exactly the stream
    std::uint32_t PlannedBits;  // 8 for the tile count and the counted cost of every segment of the plan
};

TCompressed CompressTiles(TBytes raw, std::int32_t size) {
    const std::uint32_t tiles = static_cast<std::uint32_t>(size) / PackedFormat::TileBytes;
    TBytes packed(PackedFormat::MaxPackedBytes(tiles), 0);
    const auto codec = std::make_unique<TCODEC>();
    const std::uint32_t length = codec->Compress(raw, packed, size);
    // The codec drops a byte it has no room for, so a stream beyond the bound shows only in its length.
    ZEDRIN_CHECK(length <= packed.size());
    ZEDRIN_CHECK(codec->TileCount == tiles);

    std::uint32_t bits = PackedFormat::TileCountBits;
    for (std::uint32_t first = 0; first < tiles; first += codec->SegLen[first]) {
        ZEDRIN_CHECK(codec->SegLen[first] >= 1 && first + codec->SegLen[first] <= tiles);
        bits += static_cast<std::uint32_t>(
            codec->CodeSegment(static_cast<std::int32_t>(first), codec->SegLen[first], false));
    }

    // ---- Fast planner equals reference planner ----------------------------------------------------
    // When a fast planner joins the plain one, plan the same tiles with both here and abort unless
    // every SegLen entry at a segment start is the same (the plain planner's plan is the reference).
    // ------------------------------------------------------------------------------------------------

    packed.resize(length);
    return {packed, bits};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > LongestInput) size = PackedFormat::MaxTiles * PackedFormat::TileBytes;
    const TBytes input(data, data + size);
    const std::uint32_t tiles = static_cast<std::uint32_t>(size) / PackedFormat::TileBytes;
    const TBytes tileBytes(input.begin(), input.begin() + PackedFormat::TileBytes * tiles);

    std::fill(std::begin(PrevRow), std::end(PrevRow), 0xFF);
    const TCompressed first = CompressTiles(input, static_cast<std::int32_t>(size));
    const std::uint32_t length = static_cast<std::uint32_t>(first.Packed.size());
    ZEDRIN_CHECK(length == (first.PlannedBits + 7) / 8);

    // No segment's first row is sent as a repeat, so the row a previous operation left cannot matter.
    for (int x = 0; x < 8; ++x) PrevRow[x] = size == 0 ? 0 : static_cast<std::uint8_t>(data[x % size] >> 6);
    TBytes packed = first.Packed;
    TBytes raw(PackedFormat::TileBytes * tiles, 0);
    const auto decoder = std::make_unique<TCODEC>();
    const TDecompressCounts counts = decoder->Decompress(packed, raw);
    ZEDRIN_CHECK(raw == tileBytes);
    ZEDRIN_CHECK(counts.Produced == raw.size());
    ZEDRIN_CHECK(counts.Consumed == (length + 1) / 2 * 2);
    ZEDRIN_CHECK(decoder->StreamLength() == length && decoder->BytesPastEnd() == 0);

    // Again, from the row the decoding left, with the bytes after the last whole tile gone: the same stream.
    const TCompressed second = CompressTiles(tileBytes, static_cast<std::int32_t>(tileBytes.size()));
    ZEDRIN_CHECK(second.Packed == first.Packed);
    return 0;
}
