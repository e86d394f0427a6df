// Which candidates the scan lists: the rule on candidates laid out by hand, and ScanImage held to a
// plain reading of that rule (every offset checked, every pair of candidates compared) on images
// of placed streams, every one of which it lists.
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "ChanceTable.h"
#include "StreamFixtures.h"
#include "StreamScanner.h"

namespace {

TFoundStream Candidate(std::uint64_t offset, std::uint32_t tiles, std::uint32_t length, bool exact) {
    TFoundStream stream;
    stream.Offset = offset;
    stream.Facts.Tiles = tiles;
    stream.Facts.Length = length;
    stream.Exact = exact;
    return stream;
}

struct TListed {
    std::uint64_t Offset;
    std::optional<std::uint64_t> Overlaps;
    bool operator==(const TListed&) const = default;
};

std::vector<TListed> Listed(const std::vector<TFoundStream>& streams) {
    std::vector<TListed> listed;
    for (const TFoundStream& stream : streams) listed.push_back({stream.Offset, stream.Overlaps});
    return listed;
}

TEST(ListStreams, LeavesOutOnlyWhatLiesWithinAListedStreamThatExplainsIt) {
    const std::uint32_t rare = RareChanceTiles();
    const struct {
        const char* Name;
        std::vector<TFoundStream> Candidates;
        std::vector<TListed> Listed;
    } cases[] = {
        {"16 chance bytes, then a 13-tile stream that the candidate at $5 reads 6 bytes of",
         {Candidate(5, 4, 17, true), Candidate(16, 13, 60, true)},
         {{5, {}}, {16, 5}}},
        {"a short chance candidate inside a real stream",
         {Candidate(0, 40, 200, true), Candidate(50, 4, 15, true), Candidate(60, 5, 20, false)},
         {{0, {}}}},
        {"one that ends on the stream's last byte lies within it",
         {Candidate(0, 40, 200, false), Candidate(180, 4, 20, false)},
         {{0, {}}}},
        {"one byte further it does not",
         {Candidate(0, 40, 200, false), Candidate(180, 4, 21, false)},
         {{0, {}}, {180, 0}}},
        {"an exact one within one that differs",
         {Candidate(0, 40, 200, false), Candidate(50, 4, 15, true)},
         {{0, {}}, {50, 0}}},
        {"chance bytes 14 before a real stream that read on through it, one tile of their own",
         {Candidate(0, 87, 117, true), Candidate(14, 86, 99, true)},
         {{0, {}}, {14, 0}}},
        {"an inner candidate with fewer tiles than the stream holds beyond it",
         {Candidate(0, 9, 60, true), Candidate(10, 4, 20, true)},
         {{0, {}}}},
        {"one with more", {Candidate(0, 9, 60, true), Candidate(10, 5, 20, true)}, {{0, {}}, {10, 0}}},
        {"a long inner candidate: as many tiles beyond it as chance rarely gives",
         {Candidate(0, 100 + rare, 900, true), Candidate(40, 100, 700, true)},
         {{0, {}}}},
        {"one tile fewer beyond it",
         {Candidate(0, 99 + rare, 900, true), Candidate(40, 100, 700, true)},
         {{0, {}}, {40, 0}}},
        // $30 is within $20 (listed, overlapping $0) though not within $0, which reaches furthest.
        {"a chain: each stream may hide and be overlapped",
         {Candidate(0, 30, 40, false), Candidate(0x20, 30, 40, true), Candidate(0x30, 4, 10, true),
          Candidate(0x38, 4, 40, true)},
         {{0, {}}, {0x20, 0}, {0x38, 0x20}}},
        {"the one that reaches furthest is named, the first on a tie",
         {Candidate(0, 40, 100, false), Candidate(10, 40, 90, true), Candidate(50, 4, 60, false)},
         {{0, {}}, {10, 0}, {50, 0}}},
        {"past the first stream's end, the one a candidate lies in is the one it is held to",
         {Candidate(0, 40, 100, true), Candidate(10, 4, 200, false), Candidate(20, 4, 10, false),
          Candidate(150, 4, 10, false)},
         {{0, {}}, {10, 0}, {150, 10}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Listed(ListStreams(c.Candidates, false)), c.Listed) << c.Name;
        // --all adds the others, unmarked, and marks those listed as the plain listing does.
        const std::vector<TListed> all = Listed(ListStreams(c.Candidates, true));
        ASSERT_EQ(all.size(), c.Candidates.size()) << c.Name;
        for (const TListed& stream : all) {
            const auto listed = std::find_if(c.Listed.begin(), c.Listed.end(),
                                             [&](const TListed& l) { return l.Offset == stream.Offset; });
            EXPECT_EQ(stream.Overlaps, listed == c.Listed.end() ? std::nullopt : listed->Overlaps)
                << c.Name << " at " << stream.Offset;
        }
    }
}

// The rule as it reads: a candidate is left out where some stream listed before it holds it
// wholly, is exact or it is not, and holds as many tiles beyond its own as it holds, or as chance
// rarely gives; it is said to overlap where it begins inside a listed stream.
std::vector<TFoundStream> PlainListing(const TBytes& image, std::uint32_t minTiles) {
    std::vector<TFoundStream> listed;
    for (std::uint64_t x = 0; x < image.size(); ++x) {
        const std::span<const std::uint8_t> from = std::span(image).subspan(x);
        if (CheckStream(from, minTiles, TReadDepth::UntilBroken).Break.Rule != 0) continue;
        TFoundStream stream;
        static_cast<TInspectedStream&>(stream) = InspectStream(from, minTiles);
        stream.Offset = x;
        const std::uint64_t end = x + stream.Facts.Length;
        const std::int64_t tiles = stream.Facts.Tiles;
        bool hidden = false, overlaps = false;
        for (const TFoundStream& outer : listed) {
            const std::uint64_t outerEnd = outer.Offset + outer.Facts.Length;
            const std::int64_t beyond = std::int64_t{outer.Facts.Tiles} - tiles;
            hidden |= end <= outerEnd && (outer.Exact || !stream.Exact) &&
                      beyond >= std::min<std::int64_t>(tiles, RareChanceTiles());
            overlaps |= x < outerEnd;
        }
        if (hidden) continue;
        if (overlaps) stream.Overlaps = 0;  // which one is checked apart
        listed.push_back(std::move(stream));
    }
    return listed;
}

struct TPlacedImage {
    TBytes Image;
    std::vector<std::uint64_t> Placed;
};

// Generated streams, by the default cut and the smallest form by turns, among filler bytes with
// gaps of gapFrom to gapTo bytes.
TPlacedImage PlacedImage(const TBytes& filler, std::uint32_t gapFrom, std::uint32_t gapTo,
                         std::uint32_t seed) {
    TTileGenerator generator(seed);
    std::mt19937 rng(seed);
    TPlacedImage placed;
    std::size_t at = 0;
    for (int k = 0; at < filler.size(); ++k) {
        const std::size_t gap = gapFrom + rng() % (gapTo - gapFrom + 1);
        const auto from = static_cast<std::ptrdiff_t>(at % filler.size());
        const auto to = static_cast<std::ptrdiff_t>(std::min(filler.size(), at % filler.size() + gap));
        placed.Image.insert(placed.Image.end(), filler.begin() + from, filler.begin() + to);
        placed.Placed.push_back(placed.Image.size());
        const TCodedStream stream =
            CodedStream(generator.PlanarTiles(4 + generator.Below(k % 4 == 0 ? 250 : 40)), k % 2);
        placed.Image.insert(placed.Image.end(), stream.Packed.begin(), stream.Packed.end());
        at += gap;
    }
    return placed;
}

TEST(ScanImage, ListsWhatThePlainReadingListsAndEveryPlacedStream) {
    std::vector<std::pair<std::string, TPlacedImage>> images = {
        {"random bytes, gaps of 200 to 2000", PlacedImage(RandomBytes(1 << 17, 71), 200, 2000, 72)},
        {"random bytes, gaps of 0 to 40", PlacedImage(RandomBytes(1 << 14, 73), 0, 40, 74)},
    };
    const TBytes corpusImage = ReadFile(CorpusDir() / "rom" / "nrom-template.nes");
    if (!corpusImage.empty())
        images.push_back({"a corpus image, gaps of 200 to 2000", PlacedImage(corpusImage, 200, 2000, 75)});
    std::size_t overlapping = 0;
    for (const auto& [name, placed] : images) {
        for (const std::uint32_t minTiles : {DefaultMinTiles, 1u}) {
            const std::vector<TFoundStream> found =
                ScanImage(placed.Image, {.MinTiles = minTiles, .Threads = 3});
            const std::vector<TFoundStream> plain = PlainListing(placed.Image, minTiles);
            ASSERT_EQ(found.size(), plain.size()) << name << ", least " << minTiles;
            std::map<std::uint64_t, const TFoundStream*> byOffset;
            for (std::size_t i = 0; i < found.size(); ++i) {
                const TFoundStream& mine = found[i];
                byOffset[mine.Offset] = &mine;
                EXPECT_EQ(mine.Offset, plain[i].Offset) << name;
                EXPECT_EQ(mine.Facts.Length, plain[i].Facts.Length) << name << " at " << mine.Offset;
                EXPECT_EQ(mine.Exact, plain[i].Exact) << name << " at " << mine.Offset;
                EXPECT_EQ(mine.Chance, ChancePerMiB(mine.Facts.Tiles, mine.Exact)) << name;
                ASSERT_EQ(mine.Overlaps.has_value(), plain[i].Overlaps.has_value())
                    << name << " at " << mine.Offset;
                if (!mine.Overlaps) continue;
                ++overlapping;
                // The stream named is listed, and this one begins inside it.
                ASSERT_EQ(byOffset.count(*mine.Overlaps), 1u) << name << " at " << mine.Offset;
                const TFoundStream& outer = *byOffset[*mine.Overlaps];
                EXPECT_LT(outer.Offset, mine.Offset) << name;
                EXPECT_LT(mine.Offset, outer.Offset + outer.Facts.Length) << name;
            }
            for (const std::uint64_t offset : placed.Placed)
                EXPECT_EQ(byOffset.count(offset), 1u)
                    << name << ": the stream at " << offset << " is not listed";
        }
    }
    EXPECT_GT(overlapping, 0u) << "no image holds a listed stream that overlaps another";
}

// What a stream listed says, every field of it.
auto Described(const TFoundStream& s) {
    return std::tuple(s.Offset, s.Facts.Tiles, s.Facts.Length, s.Facts.Segments, s.Facts.PastEnd, s.Tiles,
                      s.Exact, s.Overlaps, s.Chance);
}

// The page scans an image in parts, each on a copy of the image from the part's first offset to one
// read window past its last, and joins what they give: the join is the whole image's listing, with
// borders inside streams, between overlapping candidates and at a candidate's first byte.
TEST(ListStreams, JoinsThePartsOfAnImageScannedApartIntoTheWholeScan) {
    const TPlacedImage placed = PlacedImage(RandomBytes(1 << 15, 76), 0, 40, 77);
    const std::uint64_t size = placed.Image.size();
    std::vector<std::uint64_t> borders = {0, 1, 1};  // a part of one offset and an empty one
    for (std::size_t k = 1; k < placed.Placed.size(); k += 25)
        for (const std::uint64_t at : {placed.Placed[k], placed.Placed[k] + 1, placed.Placed[k] + 9})
            if (at > borders.back() && at < size) borders.push_back(at);
    borders.push_back(size);
    for (const std::uint32_t minTiles : {DefaultMinTiles, 1u}) {
        const std::vector<TFoundStream> whole = ScanImage(placed.Image, {.MinTiles = minTiles, .Threads = 2});
        std::vector<TFoundStream> parts;
        for (std::size_t k = borders.size() - 1; k-- > 0;) {  // the last part first
            const std::uint64_t from = borders[k], to = borders[k + 1];
            const std::uint64_t end = std::min<std::uint64_t>(size, to + PackedFormat::ReadWindowBytes);
            const std::span<const std::uint8_t> part = std::span(placed.Image).subspan(from, end - from);
            for (TFoundStream& candidate :
                 ScanCandidates(part, {.MinTiles = minTiles, .To = to - from, .Threads = 1})) {
                candidate.Offset += from;
                parts.push_back(std::move(candidate));
            }
        }
        for (const bool all : {false, true}) {
            const std::vector<TFoundStream> wanted =
                all ? ScanImage(placed.Image, {.MinTiles = minTiles, .All = true}) : whole;
            const std::vector<TFoundStream> joined = ListStreams(parts, all);
            ASSERT_EQ(joined.size(), wanted.size()) << "least " << minTiles << ", all " << all;
            for (std::size_t i = 0; i < joined.size(); ++i)
                EXPECT_EQ(Described(joined[i]), Described(wanted[i])) << "at " << wanted[i].Offset;
            EXPECT_TRUE(std::any_of(joined.begin(), joined.end(), [](const TFoundStream& s) {
                return s.Overlaps;
            })) << "no listed stream overlaps another";
        }
        EXPECT_LT(whole.size(), parts.size()) << "no candidate was left out";
    }
}

TEST(ChanceTable, FallsWithTheTileCountAndEndsWhereTheMeasurementMetNone) {
    std::optional<double> before;
    for (std::uint32_t tiles = 1; ChancePerMiB(tiles, false); ++tiles) {
        const double every = *ChancePerMiB(tiles, false);
        ASSERT_TRUE(ChancePerMiB(tiles, true)) << tiles;
        EXPECT_LE(*ChancePerMiB(tiles, true), every) << tiles;
        if (before) {
            EXPECT_LE(every, *before) << tiles;
        }
        before = every;
    }
    EXPECT_FALSE(ChancePerMiB(PackedFormat::MaxTiles, false));
    EXPECT_FALSE(ChancePerMiB(0, false));
    // Random bytes give a candidate of the scan's least tile count about once in 36 KiB.
    EXPECT_NEAR(*ChancePerMiB(DefaultMinTiles, false), 28, 4);
    EXPECT_LT(*ChancePerMiB(RareChanceTiles(), false), 1.0 / 16);
    EXPECT_GE(*ChancePerMiB(RareChanceTiles() - 1, false), 1.0 / 16);
}

}  // namespace
