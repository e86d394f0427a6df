#include <gtest/gtest.h>

#include <memory>

#include "CodecTestSupport.h"
#include "SegmentCoder.h"
#include "TileGenerators.h"

namespace {

// The bits that a writer has stored and still holds, as '0' and '1', first bit on the left.
std::string BitsOf(const TBytes& bytes, std::uint32_t count) {
    std::string bits;
    for (std::uint32_t i = 0; i < count; ++i) bits += (bytes[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
    return bits;
}

std::string WithoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

struct TWritten {
    std::int32_t Cost;
    std::string Bits;
};

// Codes tiles 0 to count - 1 of codec as one segment, written from the start of a fresh stream.
TWritten WriteSegment(TCODEC& codec, std::int32_t count) {
    TBytes packed(64 * 1024, 0);
    codec.PackedData = packed;
    codec.PackedPos = 0;
    codec.BitBuffer = 0;
    codec.BitCount = 0;
    const std::int32_t cost = CodeSegment(codec, 0, count, true);
    codec.FlushBits();
    return {cost, BitsOf(packed, static_cast<std::uint32_t>(cost))};
}

struct TCoderCase {
    const char* Name;
    std::vector<TPixelTile> Tiles;
    std::int32_t Cost;
    const char* Bits;  // flag, header entries for colours 3, 2, 1, 0, then the rows
};

// Named in test output by its name alone: printed as raw bytes, its padding would be read unset.
void PrintTo(const TCoderCase& test, std::ostream* out) { *out << test.Name; }

class CodeSegmentCases : public testing::TestWithParam<TCoderCase> {};

TEST_P(CodeSegmentCases, CountsAndWritesTheListedBits) {
    const TCoderCase& test = GetParam();
    auto codec = std::make_unique<TCODEC>(TestRows);
    std::copy(test.Tiles.begin(), test.Tiles.end(), codec->Pixels);
    const auto count = static_cast<std::int32_t>(test.Tiles.size());

    EXPECT_EQ(CodeSegment(*codec, 0, count, false), test.Cost);
    const TWritten written = WriteSegment(*codec, count);
    EXPECT_EQ(written.Cost, test.Cost);
    EXPECT_EQ(written.Bits, WithoutSpaces(test.Bits));
}

const std::vector<std::string> RowsOfOneThenTwosAndThrees = {"01111111", "01111111", "01111111", "01111111",
                                                             "01111111", "01111111", "01111111", "02020303"};

INSTANTIATE_TEST_SUITE_P(
    Listed, CodeSegmentCases,
    testing::Values(
        TCoderCase{"NoTiles", {}, 9, "0 00 00 00 00"},
        TCoderCase{"AllColourTwo", {TileOfRow("22222222")}, 19, "0 00 00 00 00  0 10  1111111"},
        // The second tile keeps the tables and repeats the last row of the first.
        TCoderCase{"TwoTilesOfColourOne",
                   {TileOfRow("11111111"), TileOfRow("11111111")},
                   28,
                   "0 00 00 00 00  0 01  1111111  1  11111111"},
        TCoderCase{"Checkerboard", {TileOfRow("01010101")}, 28, "0 00 00 011 011  0 00 0000000  1111111"},
        // Three successors of colour 0 with equal counts: the lowest colour takes slot 0.
        TCoderCase{"ThreeSuccessorsTied",
                   {TileOfRow("01020333")},
                   32,
                   "0 00 011 011 111  0 00 01 0 000 0 001  1111111"},
        // Colour 3 follows 0 twice as often as 1 and 2: it takes slot 0 though it is the highest.
        TCoderCase{"ThreeSuccessorsMostFrequentHighest",
                   {TileOfRow("03030102")},
                   36,
                   "0 011 00 011 1101  0 00 01 0 01 0 000 0 001  1111111"},
        // Repeated rows count: 0 -> 1 seven times beats 0 -> 2 and 0 -> 3 twice each, although
        // only one of the seven rows is coded.
        TCoderCase{"RepeatedRowsCountForTheMostFrequent",
                   {TileOfRows(RowsOfOneThenTwosAndThrees)},
                   41,
                   "0 011 011 00 111  0 00 01  111111  0 00 000 0 000 0 001 0 001"},
        // Two successors: the order bit says whether slot 1 is above the colour that never follows.
        TCoderCase{"TwoSuccessorsOrderBitOne",
                   {TileOfRow("01030103")},
                   34,
                   "0 011 00 011 1011  0 00 00 0 01 0 00 0 01  1111111"},
        TCoderCase{"TwoSuccessorsOrderBitZero",
                   {TileOfRow("30313333")},
                   34,
                   "0 1010 00 0101 0101  0 11 00 0 01 0 1 1 1  1111111"}),
    [](const testing::TestParamInfo<TCoderCase>& info) { return std::string(info.param.Name); });

TEST(CodeSegment, ASegmentSendsItsFirstRowInFullEvenWhenItRepeatsTheTileBefore) {
    auto codec = std::make_unique<TCODEC>(TestRows);
    codec->Pixels[0] = TileOfRow("11111111");
    codec->Pixels[1] = TileOfRow("11111111");
    EXPECT_EQ(CodeSegment(*codec, 0, 2, false), 28);
    EXPECT_EQ(CodeSegment(*codec, 0, 1, false) + CodeSegment(*codec, 1, 1, false), 38);
}

struct TWriterState {
    std::uint32_t BitBuffer;
    std::uint8_t BitCount;
    std::uint32_t PackedPos;
    TBytes Packed;
    bool operator==(const TWriterState&) const = default;
};

TWriterState WriterOf(const TCODEC& codec) {
    return {codec.BitBuffer, codec.BitCount, codec.PackedPos,
            TBytes(codec.PackedData.begin(), codec.PackedData.end())};
}

// Over generated tiles and ranges, with the writer in the middle of a byte: a cost call leaves the
// writer alone, its count is what the same call then writes, and neither depends on the tables or
// the previous row left before it, even a previous row equal to the range's first row.
TEST(CodeSegment, CostCallsMatchWhatIsWrittenAndDependOnNothingBefore) {
    TTileGenerator generator(7);
    auto codec = std::make_unique<TCODEC>(TestRows);
    for (TPixelTile& tile : codec->Pixels) tile = generator.Next();
    TBytes packed(64 * 1024, 0x5A);
    codec->PackedData = packed;

    for (int round = 0; round < 300; ++round) {
        const auto first = static_cast<std::int32_t>(generator.Below(200));
        const auto count = static_cast<std::int32_t>(generator.Below(round < 250 ? 12 : 56));
        codec->WriteBits(generator.Below(256), static_cast<std::uint8_t>(generator.Below(8)));

        ResetPrevRow();
        const std::int32_t clean = CodeSegment(*codec, first, count, false);

        for (int c = 0; c < 4; ++c) {
            codec->SuccCount[c] = static_cast<std::uint8_t>(generator.Below(4));
            for (int k = 0; k < 4; ++k)
                codec->Succ[k][c] = {static_cast<std::uint8_t>(generator.Below(4)), 999, 3, 2};
        }
        std::copy_n(codec->Pixels[first].begin(), 8, TestRows.PrevRow);
        const TWriterState before = WriterOf(*codec);
        ASSERT_EQ(CodeSegment(*codec, first, count, false), clean) << first << "+" << count;
        ASSERT_TRUE(WriterOf(*codec) == before) << first << "+" << count;

        std::fill(std::begin(TestRows.PrevRow), std::end(TestRows.PrevRow), 0);
        const std::uint64_t bitsBefore = std::uint64_t{codec->PackedPos} * 8 + codec->BitCount;
        ASSERT_EQ(CodeSegment(*codec, first, count, true), clean);
        ASSERT_EQ(std::uint64_t{codec->PackedPos} * 8 + codec->BitCount - bitsBefore, std::uint64_t(clean));
        if (codec->PackedPos > 60 * 1024) codec->PackedPos = 0;
    }
}

// Segments written one behind another under a tile count decode to their tiles whatever the cut
// and whatever the previous row holds when decoding starts.
TEST(CodeSegment, ConsecutiveSegmentsDecodeToTheTiles) {
    TTileGenerator generator(11);
    for (int round = 0; round < 60; ++round) {
        auto codec = std::make_unique<TCODEC>(TestRows);
        const auto tileCount = static_cast<std::uint8_t>(1 + generator.Below(40));
        TBytes expected(16 * tileCount);
        for (std::uint32_t t = 0; t < tileCount; ++t) {
            codec->Pixels[t] = generator.Next();
            PixelsToPlanes(codec->Pixels[t], std::span<std::uint8_t, 16>(expected.data() + 16 * t, 16));
        }
        TBytes packed(8000, 0);
        codec->PackedData = packed;
        codec->WriteBits(tileCount, 8);
        for (std::int32_t pos = 0; pos < tileCount;) {
            const auto length =
                std::min<std::int32_t>(1 + static_cast<std::int32_t>(generator.Below(9)), tileCount - pos);
            CodeSegment(*codec, pos, length, true);
            pos += length;
        }
        codec->FlushBits();
        packed.resize(codec->PackedPos);

        std::fill(std::begin(TestRows.PrevRow), std::end(TestRows.PrevRow),
                  static_cast<std::uint8_t>(round % 5 == 0 ? 0xFF : round % 4));
        EXPECT_EQ(Decode(packed).Raw, expected) << "round " << round;
    }
}

}  // namespace
