#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>

#include "CodecTestSupport.h"
#include "Corpus.h"
#include "PackedFormat.h"
#include "ReferencePlanner.h"
#include "SegmentCoder.h"
#include "TestFiles.h"
#include "TileGenerators.h"

namespace {

namespace fs = std::filesystem;

TBytes Repeat(std::uint8_t byte, std::size_t count) { return TBytes(count, byte); }

TBytes Concat(TBytes a, const TBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The planar tiles of the worked examples, one letter a tile.
// P: checkerboard of colours 0 and 1. Q: the same in colours 0 and 2. Z: colour 0. O: colour 1.
// X: rows 1 1 2 2 2 2 2 2, then 1, then three rows of 0 and three of 2. Y: rows 3 1 1 1 0 1 1 1.
TBytes PlanarTile(char letter) {
    switch (letter) {
        case 'P':
            return Concat({0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}, Repeat(0, 8));
        case 'Q':
            return Concat(Repeat(0, 8), {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA});
        case 'X':
            return {0xC0, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                    0x3F, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF};
        case 'Y':
            return Concat(Repeat(0xF7, 8), Repeat(0x80, 8));
        case 'Z':
            return Repeat(0, 16);
        case 'O':
            return Concat(Repeat(0xFF, 8), Repeat(0, 8));
    }
    ADD_FAILURE() << "no tile " << letter;
    return {};
}

TBytes PlanarTiles(const std::string& letters) {
    TBytes tiles;
    for (const char letter : letters) tiles = Concat(tiles, PlanarTile(letter));
    return tiles;
}

// The segment lengths of a plan, in tile order.
std::vector<int> SegmentsOf(const TCODEC& codec) {
    std::vector<int> segments;
    for (int pos = 0; pos < codec.TileCount; pos += codec.SegLen[pos]) segments.push_back(codec.SegLen[pos]);
    return segments;
}

constexpr std::uint8_t Untouched = 0xAB;

struct TCompressed {
    std::unique_ptr<TCODEC> Codec;  // kept for its tiles and plan
    TBytes Stream;
    std::uint32_t Length;
};

// Compresses with a fresh codec into an array of exactly the room that the tile count needs, plus
// a few bytes of which the codec must leave every one as it was.
TCompressed CompressTiles(TBytes raw, std::int32_t size) {
    TCompressed result{std::make_unique<TCODEC>(TestRows), {}, 0};
    TBytes packed(PackedFormat::MaxPackedBytes(static_cast<std::uint32_t>(size) / 16) + 4, Untouched);
    result.Length = result.Codec->Compress(raw, packed, size);
    EXPECT_LE(result.Length, packed.size() - 4);
    EXPECT_EQ(TBytes(packed.end() - 4, packed.end()), Repeat(Untouched, 4));
    packed.resize(std::min<std::size_t>(result.Length, packed.size()));
    result.Stream = packed;
    return result;
}

TCompressed CompressTiles(const TBytes& raw) {
    return CompressTiles(raw, static_cast<std::int32_t>(raw.size()));
}

struct TCostCase {
    const char* Tiles;
    std::int32_t Cost;
};

void PrintTo(const TCostCase& test, std::ostream* out) { *out << test.Tiles; }

class SegmentCosts : public testing::TestWithParam<TCostCase> {};

TEST_P(SegmentCosts, OfTheWorkedTiles) {
    const TCompressed compressed = CompressTiles(PlanarTiles(GetParam().Tiles));
    const std::uint32_t n = compressed.Codec->TileCount;
    EXPECT_EQ(CodeSegment(*compressed.Codec, 0, static_cast<std::int32_t>(n), false), GetParam().Cost);
}

INSTANTIATE_TEST_SUITE_P(Listed, SegmentCosts,
                         testing::Values(TCostCase{"P", 91}, TCostCase{"Q", 92}, TCostCase{"PP", 172},
                                         TCostCase{"QQ", 173}, TCostCase{"PQ", 230}, TCostCase{"PPQ", 339},
                                         TCostCase{"PQQ", 339}, TCostCase{"X", 36}, TCostCase{"Y", 30},
                                         TCostCase{"XY", 66}),
                         [](const testing::TestParamInfo<TCostCase>& info) {
                             return std::string(info.param.Tiles);
                         });

struct TStreamCase {
    const char* Name;
    const char* Tiles;
    TBytes Stream;  // the whole stream, or its first bytes when Length says more
    std::uint32_t Length;
    std::vector<int> Segments;
};

void PrintTo(const TStreamCase& test, std::ostream* out) { *out << test.Name; }

class CompressStreams : public testing::TestWithParam<TStreamCase> {};

TEST_P(CompressStreams, GivesTheListedPlanAndBytes) {
    const TStreamCase& test = GetParam();
    const TCompressed compressed = CompressTiles(PlanarTiles(test.Tiles));
    EXPECT_EQ(compressed.Length, test.Length);
    const auto listed = static_cast<std::ptrdiff_t>(std::min(test.Stream.size(), compressed.Stream.size()));
    EXPECT_EQ(TBytes(compressed.Stream.begin(), compressed.Stream.begin() + listed), test.Stream);
    EXPECT_EQ(SegmentsOf(*compressed.Codec), test.Segments);
}

INSTANTIATE_TEST_SUITE_P(
    Listed, CompressStreams,
    testing::Values(
        TStreamCase{"NoTiles", "", {0x00}, 1, {}},
        TStreamCase{"OneTileOfColourZero", "Z", {0x01, 0x00, 0x0F, 0xE0}, 4, {1}},
        TStreamCase{"TwoTilesOfColourZero", "ZZ", {0x02, 0x00, 0x0F, 0xFF, 0xF0}, 5, {2}},
        TStreamCase{"OneTileOfColourOne", "O", {0x01, 0x00, 0x1F, 0xE0}, 4, {1}},
        // Two tiles are never cut, though P | Q would take 191 bits instead of 238.
        TStreamCase{
            "PQ",
            "PQ",
            {0x02, 0x0D, 0xD0, 0x00, 0x04, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x10, 0x00, 0x00, 0x02,
             0x00, 0x42, 0x49, 0x44, 0x90, 0x49, 0x28, 0x92, 0x09, 0x25, 0x12, 0x41, 0x24, 0xA2, 0x48},
            30,
            {2}},
        TStreamCase{"PQQ",
                    "PQQ",
                    {0x03, 0x03, 0x60, 0x01, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x00, 0x10,
                     0x01, 0x88, 0x00, 0x20, 0x00, 0x02, 0x00, 0x00, 0x20, 0x00, 0x02, 0x01,
                     0x00, 0x10, 0x00, 0x01, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00},
                    34,
                    {1, 2}},
        // Only P P against P | P is priced; the last tile then joins the segment, cut or no cut.
        TStreamCase{"PPQ", "PPQ", {0x03, 0x0D, 0xD0}, 44, {3}},
        TStreamCase{"PPQQ", "PPQQ", {0x04}, 45, {2, 2}},
        // X Y as one segment costs exactly X alone plus Y alone: the strict test keeps one segment.
        TStreamCase{"TieKeepsOneSegment",
                    "XYZ",
                    {0x03, 0x21, 0x4C, 0xD3, 0xFC, 0x7F, 0xD7, 0x6C, 0x7F, 0xE3, 0xFF, 0xF0},
                    12,
                    {3}}),
    [](const testing::TestParamInfo<TStreamCase>& info) { return std::string(info.param.Name); });

TEST(Compress, BytesAfterTheLastWholeTileAreNeverCoded) {
    for (std::int32_t size = 0; size < 16; ++size) {
        const TCompressed compressed = CompressTiles(Repeat(0xC3, 16), size);
        EXPECT_EQ(compressed.Length, 1u) << size;
        EXPECT_EQ(compressed.Stream, TBytes{0x00}) << size;
    }
    const TBytes tiles = PlanarTiles("PQQ");
    const TBytes stream = CompressTiles(tiles).Stream;
    for (std::uint8_t rest = 1; rest < 16; ++rest) {
        const TBytes withRest = Concat(tiles, Repeat(static_cast<std::uint8_t>(rest * 17), rest));
        EXPECT_EQ(CompressTiles(withRest).Stream, stream) << int(rest) << " bytes after the tiles";
    }
}

// The plan as its definition states it, found by a plain pass over the nodes: the least cost of each
// node from the ones before, the smallest predecessor on equal costs; then the last tile joins the
// last segment.
std::vector<int> ReferencePlan(TCODEC& codec) {
    const std::uint32_t n = codec.TileCount;
    if (n <= 1) return std::vector<int>(n, 1);
    std::vector<std::uint32_t> best(n, 0);
    std::vector<std::uint32_t> before(n, 0);
    for (std::uint32_t j = 1; j < n; ++j) {
        best[j] = UINT32_MAX;
        for (std::uint32_t p = 0; p < j; ++p) {
            const std::uint32_t cost = best[p] + SegmentCost(codec, p, j);
            if (cost < best[j]) best[j] = cost, before[j] = p;
        }
    }
    std::vector<int> segments;
    std::uint32_t end = n;
    for (std::uint32_t node = n - 1; node != 0; node = before[node]) {
        segments.insert(segments.begin(), static_cast<int>(end - before[node]));
        end = before[node];
    }
    return segments;
}

// What a check does beyond the round trip and the bit count; both double its time, which counts
// for the longest inputs.
enum TCheck : unsigned { RoundTrip = 0, Plan = 1, Repeatable = 2 };

// Everything that holds for any input: the stream decodes back to the whole tiles, with the
// consumed count of a reader of byte pairs; its bits before padding are the tile count and the
// costs of the plan's segments; the plan is the cheapest cut; the bytes do not depend on what ran
// before. Returns the stream's length.
std::uint32_t CheckCompression(const TBytes& input, unsigned checks, const std::string& what) {
    SCOPED_TRACE(what);
    std::fill(std::begin(TestRows.PrevRow), std::end(TestRows.PrevRow), 2);
    const TCompressed compressed = CompressTiles(input);
    TCODEC& codec = *compressed.Codec;
    const std::uint32_t n = codec.TileCount;
    EXPECT_EQ(n, input.size() / 16);

    TBytes packed = compressed.Stream;
    TBytes raw(PackedFormat::ReadWindowBytes, 0);
    auto decoder = std::make_unique<TCODEC>(TestRows);
    const TDecompressCounts counts = decoder->Decompress(packed, raw);
    raw.resize(counts.Produced);
    EXPECT_EQ(raw, TBytes(input.begin(), input.begin() + 16 * n));
    EXPECT_EQ(counts.Consumed, compressed.Length + compressed.Length % 2);

    std::uint32_t planned = PackedFormat::TileCountBits;
    const std::vector<int> segments = SegmentsOf(codec);
    for (std::uint32_t pos = 0; pos < n; pos += codec.SegLen[pos])
        planned += static_cast<std::uint32_t>(
            CodeSegment(codec, static_cast<std::int32_t>(pos), codec.SegLen[pos], false));
    EXPECT_EQ(decoder->PackedPos * 8 - decoder->BitCount, planned);
    EXPECT_EQ(compressed.Length, (planned + 7) / 8);
    if (checks & Plan) {
        // The planner against the relaxation over the cost and predecessor matrices, and the
        // relaxation against the plan's definition: same segments, same bytes.
        auto reference = std::make_unique<TCODEC>(TestRows);
        TBytes raw = input;
        TBytes referencePacked(PackedFormat::MaxPackedBytes(n), Untouched);
        referencePacked.resize(
            CompressByRelaxation(*reference, raw, referencePacked, static_cast<std::int32_t>(input.size())));
        EXPECT_EQ(SegmentsOf(*reference), segments);
        EXPECT_EQ(referencePacked, compressed.Stream);
        EXPECT_EQ(segments, ReferencePlan(codec));
    }
    if (checks & Repeatable) {
        ResetPrevRow();
        EXPECT_EQ(CompressTiles(input).Stream, compressed.Stream);
    }
    return compressed.Length;
}

TEST(Compress, HoldsOverGeneratedInputs) {
    TTileGenerator generator(2024);
    for (int round = 0; round < 150; ++round) {
        const std::uint32_t n = round < 120 ? 1 + generator.Below(16) : 17 + generator.Below(48);
        CheckCompression(generator.PlanarTiles(n), Plan | Repeatable, "round " + std::to_string(round));
    }
}

TEST(Compress, RandomBytesGrowWithinTheBound) {
    std::mt19937 rng(5);
    TBytes input(4080);
    for (std::uint8_t& byte : input) byte = static_cast<std::uint8_t>(rng());
    const std::uint32_t length = CheckCompression(input, RoundTrip | Plan, "255 tiles of random bytes");
    EXPECT_GT(length, 4600u);
    EXPECT_LT(length, 4950u);
}

std::vector<fs::path> RealBanks() {
    std::vector<fs::path> banks;
    const fs::path chr = CorpusDir() / "chr";
    if (!fs::is_directory(chr)) return banks;
    for (const auto& entry : fs::directory_iterator(chr)) banks.push_back(entry.path());
    std::sort(banks.begin(), banks.end());
    return banks;
}

// Planning time grows with the cube of the tile count: every bank is checked in full in short
// pieces, and one in a piece of the longest length.
TEST(Compress, HoldsOverRealBanksInShortPieces) {
    const std::vector<fs::path> banks = RealBanks();
    if (banks.empty()) GTEST_SKIP() << "no banks under " << CorpusDir() / "chr";
    constexpr std::size_t PieceBytes = 16 * 24;
    for (const fs::path& bank : banks) {
        const TBytes bytes = ReadFile(bank);
        for (std::size_t offset = 0; offset < bytes.size(); offset += PieceBytes) {
            const std::size_t end = std::min(bytes.size(), offset + PieceBytes);
            CheckCompression(TBytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(end)),
                             Plan | Repeatable,
                             bank.filename().string() + " from byte " + std::to_string(offset));
        }
    }
}

TEST(Compress, HoldsOverTheFirst255TilesOfARealBank) {
    const std::vector<fs::path> banks = RealBanks();
    if (banks.empty()) GTEST_SKIP() << "no banks under " << CorpusDir() / "chr";
    const fs::path& bank = banks[banks.size() / 2];
    const TBytes bytes = ReadFile(bank);
    const auto length = static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), 4080));
    CheckCompression(TBytes(bytes.begin(), bytes.begin() + length), RoundTrip | Plan,
                     bank.filename().string() + ", first 255 tiles");
}

}  // namespace
