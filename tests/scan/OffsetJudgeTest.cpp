// The scan's quick judge of offsets against CheckStream at every offset, the plain reading it
// replaces: the same first rule broken at every offset of random bytes, real images and images of
// placed streams, and the same list on one thread and on several.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "OffsetJudge.h"
#include "StreamFixtures.h"
#include "StreamRules.h"
#include "StreamScanner.h"

namespace {

// The first offset of [from, to) whose rule the two ways judge differently, as text, or "" when
// there is none.
std::string FirstDifference(std::span<const std::uint8_t> image, std::uint64_t from, std::uint64_t to,
                            std::uint32_t minTiles) {
    std::vector<std::uint8_t> rules(to - from);
    JudgeOffsets(image, from, to, minTiles, rules);
    for (std::uint64_t x = from; x < to; ++x) {
        const std::uint8_t plain =
            CheckStream(image.subspan(x), minTiles, TReadDepth::UntilBroken).Break.Rule;
        if (rules[x - from] != plain)
            return "offset " + std::to_string(x) + ": rule " + std::to_string(rules[x - from]) +
                   ", plainly " + std::to_string(plain);
    }
    return "";
}

void ExpectSameRules(std::span<const std::uint8_t> image, const std::string& name) {
    for (const std::uint32_t minTiles : {1u, DefaultMinTiles})
        EXPECT_EQ(FirstDifference(image, 0, image.size(), minTiles), "")
            << name << ", min tiles " << minTiles;
}

// Random bytes with streams coded from generated tiles placed at odd and even offsets, some of them
// one after another, each segment cut by the planner of its kind; streams read from the tiles of
// real banks when the corpus is at hand.
TBytes PlacedStreams(std::size_t size, std::uint32_t seed) {
    TBytes image = RandomBytes(size, seed);
    TTileGenerator generator(seed + 1);
    const std::vector<TBankPiece> pieces = CorpusPieces();
    std::size_t at = 100;
    for (std::uint32_t k = 0; at + 7000 < image.size(); ++k) {
        const TBytes tiles = pieces.empty() || k % 3 != 0 ? generator.PlanarTiles(1 + generator.Below(120))
                                                          : pieces[k % pieces.size()].Tiles;
        const TCodedStream stream = CodedStream(tiles, k % 2 == 1);
        std::copy(stream.Packed.begin(), stream.Packed.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(at));
        at += stream.Packed.size() + (k % 4 == 0 ? 0 : generator.Below(3000));
    }
    return image;
}

TEST(OffsetJudge, JudgesEveryOffsetOfRandomBytesAsCheckStream) {
    ExpectSameRules(RandomBytes(3 << 16, 31), "random bytes");
    // Bytes of few ones: tile counts below the least, long headers of no successors, long streams.
    TBytes sparse = RandomBytes(1 << 16, 32);
    const TBytes mask = RandomBytes(sparse.size(), 33);
    for (std::size_t i = 0; i < sparse.size(); ++i) sparse[i] &= mask[i];
    ExpectSameRules(sparse, "sparse bytes");
}

TEST(OffsetJudge, JudgesEveryOffsetOfPlacedStreamsAsCheckStream) {
    ExpectSameRules(PlacedStreams(1 << 18, 34), "placed streams");
}

TEST(OffsetJudge, JudgesEveryOffsetOfTheCorpusImagesAsCheckStream) {
    const std::filesystem::path dir = CorpusDir() / "rom";
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error)) GTEST_SKIP() << "no corpus images in " << dir;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        ExpectSameRules(ReadFile(entry.path()), entry.path().filename().string());
}

// Ranges that start and end anywhere, short images and those whose every offset is near the end.
TEST(OffsetJudge, JudgesAnyRangeOfAnyImage) {
    const TBytes image = PlacedStreams(1 << 16, 35);
    std::mt19937 rng(36);
    for (int round = 0; round < 40; ++round) {
        const std::size_t size = round < 10 ? rng() % 12000 : image.size() - rng() % 1000;
        const std::span<const std::uint8_t> cut = std::span(image).first(size);
        const std::uint64_t from = rng() % (size + 1);
        const std::uint64_t to = from + rng() % (size - from + 1);
        EXPECT_EQ(FirstDifference(cut, from, to, 1 + rng() % 6), "")
            << size << " bytes, offsets " << from << " to " << to;
    }
}

TEST(OffsetJudge, GivesThePlainListOnOneThreadAndOnSeveral) {
    const TBytes image = PlacedStreams(1 << 19, 37);
    using TListed = std::tuple<std::uint64_t, std::uint32_t, std::uint8_t, bool, TBytes>;
    const auto listOf = [&](const TScanOptions& options) {
        std::vector<TListed> list;
        for (const TFoundStream& stream : ScanImage(image, options))
            list.emplace_back(stream.Offset, stream.Facts.Length, stream.Facts.Break.Rule, stream.Exact,
                              stream.Tiles);
        return list;
    };
    for (const bool all : {false, true}) {
        const std::vector<TListed> plain =
            listOf({.MinTiles = 1, .All = all, .Threads = 1, .Reading = TOffsetReading::Plain});
        EXPECT_GT(plain.size(), 20u);
        for (const unsigned threads : {1u, 3u})
            EXPECT_EQ(listOf({.MinTiles = 1, .All = all, .Threads = threads}), plain)
                << "all " << all << ", " << threads << " threads";
    }
}

}  // namespace
