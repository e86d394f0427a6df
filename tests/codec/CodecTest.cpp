// The codec's public face: what it gives, what it refuses, and the row state it carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "Codec.h"
#include "TileGenerators.h"

namespace {

const TBytes TwoBlankTiles(32, 0);
const TBytes TwoBlankTilesStream = {0x02, 0x00, 0x0F, 0xFF, 0xF0};  // one segment

}  // namespace

TEST(StreamGivesBack, OnlyTheExactStreamOfTheTiles) {
    EXPECT_TRUE(StreamGivesBack(TwoBlankTilesStream, TwoBlankTiles));
    EXPECT_FALSE(StreamGivesBack(TwoBlankTilesStream, TBytes(16, 0))) << "other tiles";
    EXPECT_FALSE(StreamGivesBack(TBytes{0x02, 0x00, 0x1F, 0xFF, 0xF0}, TwoBlankTiles)) << "a flipped bit";
    EXPECT_FALSE(StreamGivesBack(TBytes{0x02, 0x00, 0x0F, 0xFF}, TwoBlankTiles)) << "a cut stream";
    EXPECT_FALSE(StreamGivesBack(TBytes{0x02, 0x00, 0x0F, 0xFF, 0xF0, 0x00}, TwoBlankTiles))
        << "a byte too many";
}

TEST(CodecFace, PacksDecodesAndCountsSegments) {
    TRowState rowState = TRowState::NoColorRow();
    const TPacked packed = PackTiles(TwoBlankTiles, TPacking::Default, rowState);
    EXPECT_EQ(packed.Stream, TwoBlankTilesStream);
    EXPECT_EQ(packed.Segments, 1u);
    EXPECT_EQ(SegmentCount(packed.Stream), 1u);
    EXPECT_TRUE(PacksBackTo(TwoBlankTiles, TwoBlankTilesStream));
    EXPECT_FALSE(PacksBackTo(TwoBlankTiles, TBytes{0x02, 0x00, 0x0F, 0xFF})) << "a cut stream";

    const TDecodedStream decoded = DecodeStream(TwoBlankTilesStream, rowState);
    EXPECT_EQ(decoded.Tiles, TwoBlankTiles);
    EXPECT_EQ(decoded.TileCount(), 2u);
    EXPECT_EQ(decoded.Length, 5u);
    EXPECT_EQ(decoded.Consumed, 6u);
    EXPECT_EQ(decoded.PastEnd, 0u);
    EXPECT_EQ(decoded.Segments, 1u);
}

TEST(CodecFace, StaysWithinWhatItIsGiven) {
    TRowState rowState = TRowState::NoColorRow();
    // 255 tiles and up to 15 bytes more are packed; a 256th tile is refused.
    EXPECT_NO_THROW(PackTiles(TBytes(255 * 16 + 15, 0x3C), TPacking::Smallest, rowState));
    EXPECT_THROW(PackTiles(TBytes(256 * 16, 0), TPacking::Default, rowState), std::length_error);
    EXPECT_FALSE(PacksBackTo(TBytes(256 * 16, 0), TBytes(3, 0)));

    // Nothing beyond the data is read: a stream cut short says how much of it was missing.
    const TDecodedStream cut = DecodeStream(std::span(TwoBlankTilesStream).first(3), rowState);
    EXPECT_EQ(cut.TileCount(), 2u);
    EXPECT_GT(cut.Length, 3u);
    EXPECT_EQ(cut.PastEnd, cut.Length - 3);
    EXPECT_EQ(DecodeStream({}, rowState).TileCount(), 0u);
}

// The row a packing leaves is the row a decoding that opens with repeats copies: one state
// carries it, and a fresh state gives the row of no colour, colour 3.
TEST(CodecFace, TheRowStateCarriesFromOneOperationToTheNext) {
    TBytes tile(16, 0);
    tile[7] = 0x5A;
    tile[15] = 0x3C;
    const TBytes repeats = {0x01, 0xFF, 0x80};  // one tile, eight rows that repeat the row before
    TRowState carried = TRowState::NoColorRow();
    PackTiles(tile, TPacking::Default, carried);
    TBytes expected(16, 0x3C);
    std::fill_n(expected.begin(), 8, 0x5A);
    EXPECT_EQ(DecodeStream(repeats, carried).Tiles, expected);

    TRowState fresh = TRowState::NoColorRow();
    EXPECT_EQ(DecodeStream(repeats, fresh).Tiles, TBytes(16, 0xFF));
}
