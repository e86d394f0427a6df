/*
 * Wraps TCODEC in whole-buffer calls: decoding a stream into tiles, packing tiles into a stream,
 * and checks that a stream and tiles match both ways. The Alone variants start from
 * TRowState::NoColorRow; the others take the caller's row state.
 */
#include "Codec.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "TCODEC.h"

TDecodedStream DecodeStream(std::span<const std::uint8_t> data, TRowState& rowState) {
    // The decoder sees at most ReadWindowBytes of data. The output buffer has the same size and is
    // cut to what was produced.
    TBytes packed(data.begin(),
                  data.begin() + std::min<std::size_t>(data.size(), PackedFormat::ReadWindowBytes));
    TBytes raw(PackedFormat::ReadWindowBytes, 0);
    const auto codec = std::make_unique<TCODEC>(rowState);
    const TDecompressCounts counts = codec->Decompress(packed, raw);
    raw.resize(counts.Produced);
    return {std::move(raw), counts.Consumed, codec->StreamLength(), codec->BytesPastEnd(),
            codec->HeadersRead};
}

TDecodedStream DecodeAlone(std::span<const std::uint8_t> data) {
    TRowState rowState = TRowState::NoColorRow();
    return DecodeStream(data, rowState);
}

TPacked PackTiles(std::span<const std::uint8_t> tiles, TPacking packing, TRowState& rowState) {
    // The tile count rounds down, and raw copies only whole tiles, so bytes after the last whole
    // tile are ignored.
    const std::size_t tileCount = tiles.size() / PackedFormat::TileBytes;
    if (tileCount > PackedFormat::MaxTiles)
        throw std::length_error("a packed stream carries at most 255 tiles, not " +
                                std::to_string(tileCount));
    TBytes raw(tiles.begin(),
               tiles.begin() + static_cast<std::ptrdiff_t>(tileCount * PackedFormat::TileBytes));
    TBytes packed(PackedFormat::MaxPackedBytes(static_cast<std::uint32_t>(tileCount)), 0);
    const auto codec = std::make_unique<TCODEC>(rowState);
    const auto size = static_cast<std::int32_t>(raw.size());
    // Either compressor returns the stream's length. packed, sized for the worst case of tileCount
    // tiles, is cut to that length.
    packed.resize(packing == TPacking::Smallest ? codec->CompressSmallest(raw, packed, size)
                                                : codec->Compress(raw, packed, size));
    std::uint32_t segments = 0;
    // The SegLen entry at a segment's first tile is that segment's length, so stepping by it
    // counts segments: SegLen 3 at 0 and 2 at 3, over 5 tiles, counts two.
    for (std::uint32_t pos = 0; pos < codec->TileCount; pos += codec->SegLen[pos]) ++segments;
    return {std::move(packed), segments};
}

TPacked PackAlone(std::span<const std::uint8_t> tiles, TPacking packing) {
    TRowState rowState = TRowState::NoColorRow();
    return PackTiles(tiles, packing, rowState);
}

bool StreamGivesBack(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> tiles) {
    const TDecodedStream decoded = DecodeAlone(stream);
    // Besides equal tiles, the decoder must have read exactly the stream's bytes and none past its
    // end, so trailing or missing bytes fail.
    return decoded.Tiles.size() == tiles.size() &&
           std::equal(tiles.begin(), tiles.end(), decoded.Tiles.begin()) && decoded.Length == stream.size() &&
           decoded.PastEnd == 0;
}

bool PacksBackTo(std::span<const std::uint8_t> tiles, std::span<const std::uint8_t> stream) {
    // Input the packer would refuse or trim gives false rather than an exception.
    if (tiles.size() % PackedFormat::TileBytes != 0 ||
        tiles.size() / PackedFormat::TileBytes > PackedFormat::MaxTiles)
        return false;
    const TPacked packed = PackAlone(tiles, TPacking::Default);
    // The four-iterator std::equal also requires equal lengths.
    return std::equal(packed.Stream.begin(), packed.Stream.end(), stream.begin(), stream.end());
}

std::uint32_t SegmentCount(std::span<const std::uint8_t> data) { return DecodeAlone(data).Segments; }
