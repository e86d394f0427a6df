// The stream rules: read as the decoder reads, kept by everything the coder writes, and each one
// broken alone by a hand-written stream that the scan then passes over.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "CodecTestSupport.h"
#include "StreamFixtures.h"
#include "StreamRules.h"
#include "StreamScanner.h"

namespace {

void ExpectKeepsEveryRule(const TCodedStream& coded, bool exact, const std::string& name) {
    const auto rows = std::make_unique<TStreamRows>();
    const TStreamFacts facts = CheckStream(coded.Packed, 1, TReadDepth::UntilBroken, rows.get());
    const auto tiles = static_cast<std::uint32_t>(coded.Tiles.size() / 16);
    EXPECT_EQ(facts.Break.Rule, 0) << name;
    EXPECT_EQ(facts.Tiles, tiles) << name;
    EXPECT_EQ(facts.Length, coded.Packed.size()) << name;
    EXPECT_EQ(facts.Segments, coded.Segments) << name;
    EXPECT_FALSE(facts.PastEnd) << name;
    EXPECT_EQ(PlanarTiles(*rows, tiles), coded.Tiles) << name;
    if (exact) {
        EXPECT_TRUE(RecompressesExactly(coded.Packed, facts, PlanarTiles(*rows, tiles))) << name;
    }
}

TEST(StreamRules, CodedStreamsOfGeneratedTilesKeepEveryRule) {
    TTileGenerator generator(12);
    for (int round = 0; round < 80; ++round) {
        const std::uint32_t count = round < 3 ? std::uint32_t{1} + 127 * round : 1 + generator.Below(255);
        const TBytes tiles = generator.PlanarTiles(count);
        const std::string name = "round " + std::to_string(round) + ", " + std::to_string(count) + " tiles";
        ExpectKeepsEveryRule(CodedStream(tiles, false), true, name);
        ExpectKeepsEveryRule(CodedStream(tiles, true), false, name + ", smallest");
    }
}

TEST(StreamRules, CodedStreamsOfEveryCorpusBankKeepEveryRule) {
    const std::vector<TBankPiece> pieces = CorpusPieces();
    if (pieces.empty()) GTEST_SKIP() << "no corpus banks in " << CorpusDir();
    for (const TBankPiece& piece : pieces) {
        ExpectKeepsEveryRule(CodedStream(piece.Tiles, false), true, piece.Name);
        ExpectKeepsEveryRule(CodedStream(piece.Tiles, true), false, piece.Name + ", smallest");
    }
}

// Any bytes, cut anywhere, so that streams run past the end, begin with a repeat or keep the tables
// of no colour: the tiles, the length and the fetched bytes are the decoder's own.
TEST(StreamRules, ReadsAnyBytesAsTheDecoderReadsThem) {
    const TBytes bytes = RandomBytes(1 << 16, 5);
    std::mt19937 rng(6);
    const auto rows = std::make_unique<TStreamRows>();
    for (int round = 0; round < 3000; ++round) {
        const std::size_t at = rng() % bytes.size();
        const std::size_t size =
            std::min<std::size_t>(bytes.size() - at, round % 2 ? rng() % 64 : rng() % 8000);
        const std::span<const std::uint8_t> data(bytes.data() + at, size);

        const TStreamFacts facts = CheckStream(data, 1, TReadDepth::Whole, rows.get());
        ResetPrevRow();
        TBytes packed(data.begin(), data.end());
        TBytes raw(PackedFormat::ReadWindowBytes, 0);
        const auto codec = std::make_unique<TCODEC>(TestRows);
        const TDecompressCounts counts = codec->Decompress(packed, raw);
        raw.resize(counts.Produced);

        const std::string name = "at " + std::to_string(at) + ", " + std::to_string(size) + " bytes";
        ASSERT_EQ(facts.Tiles * 16, counts.Produced) << name;
        ASSERT_EQ(facts.Length, codec->StreamLength()) << name;
        ASSERT_EQ(facts.Consumed, counts.Consumed) << name;
        ASSERT_EQ(facts.PastEnd, codec->BytesPastEnd() != 0) << name;
        ASSERT_EQ(PlanarTiles(*rows, facts.Tiles), raw) << name;
        ASSERT_EQ(CheckStream(data, 1, TReadDepth::UntilBroken).Break.Rule, facts.Break.Rule) << name;
    }
}

struct TRuleCase {
    int Rule;
    const char* Broken;  // bits
    const char* Mended;
    std::uint32_t BrokenMinTiles = 1;
    bool BrokenLacksLastByte = false;
};

// One tile of colour 0 under a header of no successors.
constexpr const char* FlatTile = "00000001 0 00000000 0 00 1111111";
// One tile: colour 0 and colour 1 follow each other; six rows of colour 0, then 01010101, whose
// last byte is all 0 bits.
constexpr const char* LastByteZero = "00000001 0 00 00 011 011  0 00 1111111  111111  0 00 0000000";

const TRuleCase RuleCases[] = {
    {1, LastByteZero, LastByteZero, 2},
    {2, "00000001 1 0 00 1111111", FlatTile},
    {3, "00000001 0 00000000 1 0 00 111111", FlatTile},
    // Colour 0 is said to be followed by colour 1, which never follows it; mended, row 0 is 00001111.
    {4, "00000001 0 00 00 00 01 1  0 00 1111111  1111111", "00000001 0 00 00 00 01 1  0 00 111 0  1111111"},
    // The second segment opens with a repeat of 00001111 from the first, whose pair 0 -> 1 its
    // header does not name.
    {4, "00000010 0 00 00 00 01 1  0 00 111 0  1111111  0 00 00 00 00  11111111",
     "00000010 0 00 00 00 01 1  0 00 111 0  1111111  0 00 00 00 01 1  11111111"},
    // Row 0 is 01020303: colour 3 follows colour 0 twice, 1 and 2 once, so 3 belongs in slot 0.
    {5, "00000001 0 011 011 011 11 1   0 00 01 0 000 0 001 0 001  1111111",
     "00000001 0 011 011 011 11 01  0 00 000 0 001 0 01 0 01  1111111"},
    {6, "00000001 0 00000000 0 00 0 00 111111", FlatTile},
    // Tile 1 keeps the tables, so its row 0 is no segment's first row: coded in full, equal to the
    // row before it, it breaks the rule.
    {6, "00000010 0 00000000 0 00 1111111  1 0 00 1111111", "00000010 0 00000000 0 00 1111111  1 11111111"},
    {7, "00000001 0 00000000 0 00 1111111 00001", FlatTile},
    {8, LastByteZero, LastByteZero, 1, true},
};

TEST(StreamRules, EachRuleBrokenAloneIsPassedOverAndMendedIsListed) {
    for (const TRuleCase& c : RuleCases) {
        const std::string name = "rule " + std::to_string(c.Rule) + ": " + c.Broken;
        TBytes broken = BitsToBytes(c.Broken);
        if (c.BrokenLacksLastByte) broken.pop_back();
        const TBytes mended = BitsToBytes(c.Mended);

        EXPECT_EQ(CheckStream(broken, c.BrokenMinTiles, TReadDepth::UntilBroken).Break.Rule, c.Rule) << name;
        EXPECT_EQ(CheckStream(broken, c.BrokenMinTiles, TReadDepth::Whole).Break.Rule, c.Rule) << name;
        EXPECT_EQ(CheckStream(mended, 1, TReadDepth::Whole).Break.Rule, 0) << name;

        EXPECT_TRUE(ScanImage(broken, {.MinTiles = c.BrokenMinTiles, .To = 1}).empty()) << name;
        const std::vector<TFoundStream> found = ScanImage(mended, {.MinTiles = 1, .To = 1});
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_EQ(found[0].Facts.Length, mended.size()) << name;
    }
}

// --to is the offset after the last one tried, and a stream where one chunk of offsets ends and the
// next begins is listed once.
TEST(StreamScanner, TakesToAsTheEndAndListsAStreamAtAChunkBoundaryOnce) {
    TBytes image = RandomBytes(3 << 16, 21);
    TTileGenerator generator(22);
    const TCodedStream stream = CodedStream(generator.PlanarTiles(40), false);
    for (const std::size_t at : {std::size_t{1} << 16, std::size_t{2} << 16})
        std::copy(stream.Packed.begin(), stream.Packed.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(at));
    const auto listedAt = [&](const TScanOptions& options, std::uint64_t offset) {
        std::size_t times = 0;
        for (const TFoundStream& found : ScanImage(image, options)) times += found.Offset == offset;
        return times;
    };
    for (const unsigned threads : {1u, 2u}) {
        EXPECT_EQ(listedAt({.MinTiles = 4, .All = true, .Threads = threads}, 1 << 16), 1u) << threads;
        EXPECT_EQ(listedAt({.MinTiles = 4, .All = true, .Threads = threads}, 2 << 16), 1u) << threads;
        EXPECT_EQ(listedAt({.MinTiles = 4, .All = true, .To = 1 << 16, .Threads = threads}, 1 << 16), 0u);
        EXPECT_EQ(listedAt({.MinTiles = 4, .All = true, .To = (1 << 16) + 1, .Threads = threads}, 1 << 16),
                  1u);
    }
}

// Chunks checked and streams tried on several threads give the list of one thread, and each stream
// listed carries the tiles that the decoder gives and whether they pack back to its bytes.
TEST(StreamScanner, GivesTheSameListOnEveryNumberOfThreads) {
    TBytes image = RandomBytes(1 << 19, 8);
    TTileGenerator generator(9);
    for (std::size_t at = 1000; at + 8000 < image.size(); at += 65536 - 3) {
        const TCodedStream stream = CodedStream(generator.PlanarTiles(4 + generator.Below(200)), false);
        std::copy(stream.Packed.begin(), stream.Packed.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(at));
    }
    using TListed = std::tuple<std::uint64_t, std::uint32_t, bool, TBytes>;
    const auto listOf = [](const std::vector<TFoundStream>& found) {
        std::vector<TListed> list;
        for (const TFoundStream& stream : found)
            list.emplace_back(stream.Offset, stream.Facts.Length, stream.Exact, stream.Tiles);
        return list;
    };
    for (const bool all : {false, true}) {
        const std::vector<TFoundStream> one = ScanImage(image, {.MinTiles = 1, .All = all, .Threads = 1});
        EXPECT_GT(one.size(), 8u);
        std::size_t exact = 0;
        for (const TFoundStream& stream : one) {
            const std::span<const std::uint8_t> data = std::span(image).subspan(stream.Offset);
            EXPECT_EQ(stream.Tiles, DecodeAlone(data).Tiles) << stream.Offset;
            EXPECT_EQ(stream.Exact, PacksBackTo(stream.Tiles, data.first(stream.Facts.Length)))
                << stream.Offset;
            exact += stream.Exact;
        }
        EXPECT_GE(exact, 8u);
        for (const unsigned threads : {2u, 3u})
            EXPECT_EQ(listOf(ScanImage(image, {.MinTiles = 1, .All = all, .Threads = threads})), listOf(one))
                << "all " << all << ", " << threads << " threads";
    }
}

}  // namespace
