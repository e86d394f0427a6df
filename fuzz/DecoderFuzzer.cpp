// The decoder on arbitrary bytes, as it meets them at any offset of any file. Every byte sequence
// is a stream, so the decoder must finish, stay inside both arrays and give counts that add up. The
// packed array is exactly the input and the raw array exactly 16 bytes a tile, so that a read or a
// write one byte beyond either is caught.
//
// The row that the previous codec operation left (PrevRow) is taken from the input too: when the
// last byte is even it is the row of no colour that the program starts with, otherwise eight
// colours drawn from the last two bytes. Those bytes still belong to the stream as well.
#include <algorithm>
#include <array>
#include <memory>

#include "FuzzCheck.h"
#include "PackedFormat.h"
#include "TCODEC.h"

namespace {

using TRow = std::array<std::uint8_t, 8>;

TRow StartRowFor(const std::uint8_t* data, std::size_t size) {
    TRow row;
    row.fill(0xFF);
    if (size == 0 || (data[size - 1] & 1) == 0) return row;
    const unsigned bits = (size >= 2 ? data[size - 2] << 8 : 0) | data[size - 1];
    for (int x = 0; x < 8; ++x) row[x] = static_cast<std::uint8_t>((bits >> (2 * x)) & 3);
    return row;
}

struct TDecoding {
    TBytes Raw;
    TDecompressCounts Counts;
    std::uint32_t StreamLength;
    std::uint32_t BytesPastEnd;
    TRow RowAfter;
};

TDecoding Decode(TBytes packed, const TRow& startRow) {
    TRowState rowState;
    std::copy(startRow.begin(), startRow.end(), rowState.PrevRow);
    const std::uint32_t tiles = packed.empty() ? 0 : packed[0];
    TDecoding result;
    result.Raw.assign(PackedFormat::TileBytes * tiles, 0);
    const auto codec = std::make_unique<TCODEC>(rowState);
    result.Counts = codec->Decompress(packed, result.Raw);
    result.StreamLength = codec->StreamLength();
    result.BytesPastEnd = codec->BytesPastEnd();
    std::copy(std::begin(rowState.PrevRow), std::end(rowState.PrevRow), result.RowAfter.begin());
    return result;
}

// The last row of the last tile, back in colours from the planar bytes.
TRow LastRowOf(const TBytes& raw) {
    TRow row;
    const std::size_t tile = raw.size() - PackedFormat::TileBytes;
    for (int x = 0; x < 8; ++x) {
        const int low = (raw[tile + 7] >> (7 - x)) & 1;
        const int high = (raw[tile + 15] >> (7 - x)) & 1;
        row[x] = static_cast<std::uint8_t>(2 * high + low);
    }
    return row;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TBytes input(data, data + size);
    const TRow startRow = StartRowFor(data, size);
    const std::uint32_t tiles = size == 0 ? 0 : data[0];

    const TDecoding whole = Decode(input, startRow);
    ZEDRIN_CHECK(whole.Counts.Produced == PackedFormat::TileBytes * tiles);
    ZEDRIN_CHECK(whole.Counts.Consumed >= 2 && whole.Counts.Consumed % 2 == 0);
    ZEDRIN_CHECK(whole.Counts.Consumed == (whole.StreamLength + 1) / 2 * 2);
    // No stream of N tiles is longer than the bound that sizes the compressor's output.
    ZEDRIN_CHECK(whole.StreamLength <= PackedFormat::MaxPackedBytes(tiles));
    ZEDRIN_CHECK(whole.BytesPastEnd == (whole.StreamLength > size ? whole.StreamLength - size : 0));

    // PrevRow ends as the last row decoded or copied, and no decoding of no tiles touches it.
    if (tiles == 0) {
        ZEDRIN_CHECK(whole.RowAfter == startRow);
    } else {
        TRow written = whole.RowAfter;
        for (auto& pixel : written) pixel &= 3;  // the start row of no colour is written out as colour 3
        ZEDRIN_CHECK(LastRowOf(whole.Raw) == written);
    }

    // The stream ends where its bits end: its own bytes alone, cut there or filled up with the zeros
    // the reader takes beyond the data, decode to the same tiles and the same counts.
    TBytes stream(input.begin(), input.begin() + std::min<std::size_t>(size, whole.StreamLength));
    stream.resize(whole.StreamLength, 0);
    const TDecoding alone = Decode(stream, startRow);
    ZEDRIN_CHECK(alone.Raw == whole.Raw);
    ZEDRIN_CHECK(alone.Counts.Consumed == whole.Counts.Consumed);
    ZEDRIN_CHECK(alone.StreamLength == whole.StreamLength);
    ZEDRIN_CHECK(alone.BytesPastEnd == 0);
    ZEDRIN_CHECK(alone.RowAfter == whole.RowAfter);
    return 0;
}
