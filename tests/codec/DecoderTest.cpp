#include <gtest/gtest.h>

#include <random>

#include "BitReader.h"
#include "CodecTestSupport.h"

namespace {

TBytes Repeat(std::uint8_t byte, std::size_t count) { return TBytes(count, byte); }

TBytes Concat(TBytes a, const TBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct TStreamCase {
    const char* Name;
    TBytes Packed;
    TBytes Raw;
    std::uint32_t Consumed;
};

// Named in test output by its name alone: printed as raw bytes, its padding would be read unset.
void PrintTo(const TStreamCase& test, std::ostream* out) { *out << test.Name; }

class DecodeStreams : public testing::TestWithParam<TStreamCase> {};

TEST_P(DecodeStreams, GivesTheTilesAndCounts) {
    const TStreamCase& test = GetParam();
    const TDecoded decoded = Decode(test.Packed);
    EXPECT_EQ(decoded.Raw, test.Raw);
    EXPECT_EQ(decoded.Counts.Consumed, test.Consumed);
    EXPECT_EQ(decoded.Counts.Produced, test.Raw.size());
}

INSTANTIATE_TEST_SUITE_P(
    Listed, DecodeStreams,
    testing::Values(
        TStreamCase{"NoTiles", {0x00, 0x00}, {}, 2},
        TStreamCase{"OneTileOfColourZero", {0x01, 0x00, 0x0F, 0xE0}, Repeat(0, 16), 4},
        TStreamCase{
            "Checkerboard01", {0x01, 0x03, 0x60, 0x07, 0xF0}, Concat(Repeat(0x55, 8), Repeat(0, 8)), 6},
        // Table flag 1 on tile 0 keeps the reset tables: every coded row is one colour.
        TStreamCase{
            "ResetTables", {0x01, 0x95, 0xF8}, Concat(Concat({0xFF}, Repeat(0, 8)), Repeat(0xFF, 7)), 4},
        // Eight repeats right after start copy the no-colour row, which becomes colour 3.
        TStreamCase{"RepeatsOfTheStartRow", {0x01, 0xFF, 0x80}, Repeat(0xFF, 16), 4},
        // Tile count 2, both tiles 0 1 0 1 ...: the second keeps the tables and repeats every row.
        TStreamCase{"SecondTileKeepsTables",
                    {0x02, 0x03, 0x60, 0x07, 0xFF, 0xF8},
                    Concat(Concat(Repeat(0x55, 8), Repeat(0, 8)), Concat(Repeat(0x55, 8), Repeat(0, 8))),
                    6}),
    [](const testing::TestParamInfo<TStreamCase>& info) { return std::string(info.param.Name); });

TEST(Decompress, TileCountZeroLeavesRawAndPrevRowAlone) {
    const std::uint8_t before[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    std::copy(std::begin(before), std::end(before), TestRows.PrevRow);
    TBytes packed = {0x00, 0x00};
    TBytes raw(32, 0xAB);
    TCODEC codec(TestRows);
    const TDecompressCounts counts = codec.Decompress(packed, raw);
    EXPECT_EQ(counts.Consumed, 2u);
    EXPECT_EQ(counts.Produced, 0u);
    EXPECT_EQ(raw, Repeat(0xAB, 32));
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), TestRows.PrevRow));
}

TEST(Decompress, RepeatOnTheFirstRowCopiesWhatTheLastOperationLeft) {
    const std::uint8_t row[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    std::copy(std::begin(row), std::end(row), TestRows.PrevRow);
    EXPECT_EQ(Decode({0x01, 0xFF, 0x80}).Raw, Concat(Repeat(0x5A, 8), Repeat(0x3C, 8)));

    // One decoding after another: the first leaves its last row, colour 0 1 0 1 ..., behind.
    ResetPrevRow();
    Decode({0x01, 0x03, 0x60, 0x07, 0xF0});
    EXPECT_EQ(Decode({0x01, 0xFF, 0x80}).Raw, Concat(Repeat(0x55, 8), Repeat(0, 8)));
}

TEST(Decompress, LeavesBytesAfterTheTilesUntouched) {
    TBytes packed = {0x01, 0x00, 0x0F, 0xE0};
    TBytes raw(20, 0x77);
    TCODEC codec(TestRows);
    codec.Decompress(packed, raw);
    EXPECT_EQ(raw, Concat(Repeat(0, 16), Repeat(0x77, 4)));
}

// Colour entries 11 00 for colour 0 (slot 0 the middle other colour, 2) and 10 1 1 for colour 1
// (slot 0 colour 0, slot 1 colour 3); colours 2 and 3 without successors. One row:
// 0 00 | 01 (to 2) ... colour 2 has no successors, so the row ends in colour 2.
// A second row: 0 00 | 000 (to 1) | 01 (to 3): colour 3 ends it. A third: 0 00 | 001 (to 3).
// A fourth: 0 01 | 00 (to 0) | 1 (stays 0) | 000 (to 1) | 01 (to 3).
TEST(Decompress, PixelCodesOfThreeAndTwoSuccessors) {
    const char* bits =
        "00000001"  // one tile
        "0"         // table flag
        "00"
        "00"  // colours 3 and 2: no successors
        "10"
        "1"
        "1"  // colour 1: two successors, slot 0 colour 0, slot 1 colour 3
        "11"
        "00"  // colour 0: three successors, slot 0 colour 2
        "0"
        "00"
        "01"
        "0"
        "00"
        "000"
        "01"
        "0"
        "00"
        "001"
        "0"
        "01"
        "00"
        "1"
        "000"
        "01"
        "1111";
    TBytes packed;
    int count = 0;
    std::uint8_t byte = 0;
    for (const char* p = bits; *p; ++p) {
        byte = static_cast<std::uint8_t>(byte << 1 | (*p == '1'));
        if (++count % 8 == 0) packed.push_back(byte), byte = 0;
    }
    if (count % 8) packed.push_back(static_cast<std::uint8_t>(byte << (8 - count % 8)));

    TDecoded decoded = Decode(packed);
    ASSERT_EQ(decoded.Raw.size(), 16u);
    TPixelTile pixels;
    PlanesToPixels(std::span<const std::uint8_t, 16>(decoded.Raw.data(), 16), pixels);
    const std::uint8_t expected[8][8] = {
        {0, 2, 2, 2, 2, 2, 2, 2}, {0, 1, 3, 3, 3, 3, 3, 3}, {0, 3, 3, 3, 3, 3, 3, 3},
        {1, 0, 0, 1, 3, 3, 3, 3}, {1, 0, 0, 1, 3, 3, 3, 3}, {1, 0, 0, 1, 3, 3, 3, 3},
        {1, 0, 0, 1, 3, 3, 3, 3}, {1, 0, 0, 1, 3, 3, 3, 3},
    };
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(pixels[8 * r + x], expected[r][x]) << r << "," << x;
}

TEST(ReadSlot0, NamesTheLowestHighestOrMiddleOtherColor) {
    // bits, then the colour named for c = 0, 1, 2, 3
    const struct {
        std::uint8_t FirstByte;
        std::uint8_t Colors[4];
    } cases[] = {{0x80, {1, 0, 0, 0}}, {0x40, {3, 3, 3, 2}}, {0x00, {2, 2, 1, 1}}};
    for (const auto& test : cases) {
        for (std::uint8_t c = 0; c < 4; ++c) {
            TBytes packed = {test.FirstByte, 0};
            TCODEC codec(TestRows);
            codec.PackedData = packed;
            ReadSlot0(codec, c);
            EXPECT_EQ(codec.Succ[0][c].Color, test.Colors[c]) << int(test.FirstByte) << " " << int(c);
        }
    }
}

TEST(ColorsOf, ListsMembersAscendingInFourBytes) {
    EXPECT_EQ(ColorsOf(0b1010), (TBytes{1, 3, 0, 0}));
    EXPECT_EQ(ColorsOf(0b0101), (TBytes{0, 2, 0, 0}));
    EXPECT_EQ(ColorsOf(0b1111), (TBytes{0, 1, 2, 3}));
    EXPECT_EQ(ColorsOf(0), (TBytes{0, 0, 0, 0}));
}

// Every byte sequence is a stream: the decoder must stay inside arrays sized exactly, whatever
// it meets. The sanitizer build makes an overrun fatal.
TEST(Decompress, StaysInsideArraysOfEveryLength) {
    std::mt19937 random(1234);
    for (std::size_t length = 0; length <= 48; ++length) {
        for (int trial = 0; trial < 200; ++trial) {
            TBytes packed(length);
            for (auto& byte : packed) byte = static_cast<std::uint8_t>(random());
            const std::uint32_t tiles = length ? packed[0] : 0;
            TBytes raw(16 * tiles);
            TCODEC codec(TestRows);
            const TDecompressCounts counts = codec.Decompress(packed, raw);
            ASSERT_EQ(counts.Produced, 16 * tiles);
            ASSERT_EQ(counts.Consumed % 2, 0u);
            ASSERT_GE(counts.Consumed, 2u);
            ASSERT_EQ(counts.Consumed, codec.StreamLength() + codec.StreamLength() % 2);
        }
    }
}

}  // namespace
