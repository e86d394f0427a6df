// The pricer must give, for every run of tiles, exactly the bits that CodeSegment counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <random>

#include "CodecTestSupport.h"
#include "Corpus.h"
#include "SegmentCoder.h"
#include "SegmentPricer.h"
#include "TestFiles.h"
#include "WidePricer.h"

namespace {

// Loads planar tiles into a codec's pixel tiles, as Compress does.
std::unique_ptr<TCODEC> CodecWithTiles(const TBytes& planar) {
    auto codec = std::make_unique<TCODEC>(TestRows);
    codec->TileCount = static_cast<std::uint8_t>(planar.size() / 16);
    for (std::uint32_t t = 0; t < codec->TileCount; ++t)
        PlanesToPixels(std::span<const std::uint8_t, 16>(planar.data() + 16 * t, 16), codec->Pixels[t]);
    return codec;
}

// Both kinds of segment: one that starts afresh, and one that follows the tile before it and may
// open with a repeat of that tile's last row. The planner's wide pricer gives the plain one's costs.
void ExpectEveryRangePricedExactly(const TBytes& planar, const std::string& what) {
    const auto codec = CodecWithTiles(planar);
    const std::uint32_t n = codec->TileCount;
    const TSegmentPricer pricer(codec->Pixels, n);
    const auto wide = std::make_unique<TWidePricer>(codec->Pixels, n);
    std::uint32_t costs[257];
    std::uint32_t costsAfter[257];
    std::uint16_t wideCosts[TWidePricer::CostsRoom];
    for (std::uint32_t i = 0; i < n; ++i) {
        pricer.CostsFrom(i, n, false, costs);
        pricer.CostsFrom(i, n, i > 0, costsAfter);
        for (const bool after : {false, true}) {
            // Ends short of the last too, as the default planner prices them.
            for (const std::uint32_t lastEnd : {n, std::max(i + 1, n - 1)}) {
                wide->CostsFrom(i, lastEnd, after && i > 0, wideCosts);
                for (std::uint32_t j = i + 1; j <= lastEnd; ++j)
                    ASSERT_EQ(wideCosts[j], after ? costsAfter[j] : costs[j])
                        << what << ": wide pricer, tiles " << i << " to " << j - 1 << (after ? " after" : "");
            }
        }
        for (std::uint32_t j = i + 1; j <= n; ++j) {
            const auto first = static_cast<std::int32_t>(i);
            const auto count = static_cast<std::int32_t>(j - i);
            ASSERT_EQ(costs[j], static_cast<std::uint32_t>(CodeSegment(*codec, first, count, false)))
                << what << ": tiles " << i << " to " << j - 1;
            if (i == 0) continue;
            std::copy_n(codec->Pixels[i - 1].data() + 56, 8, TestRows.PrevRow);
            ASSERT_EQ(costsAfter[j],
                      static_cast<std::uint32_t>(CodeSegmentAfter(*codec, first, count, false)))
                << what << ": tiles " << i << " to " << j - 1 << " after tile " << i - 1;
        }
    }
}

// Tiles drawn from a few colours and rows, so that rows repeat, colours lack successors and
// frequencies tie, as in real banks.
TBytes GeneratedTiles(std::mt19937& random, std::uint32_t tiles) {
    const int palette = 1 + static_cast<int>(random() % 4);
    std::vector<std::array<std::uint8_t, 8>> rows(1 + random() % 6);
    for (auto& row : rows)
        for (auto& pixel : row) pixel = static_cast<std::uint8_t>(random() % palette);
    TBytes planar;
    for (std::uint32_t t = 0; t < tiles; ++t) {
        TPixelTile pixels;
        for (int r = 0; r < 8; ++r) {
            const auto& row = rows[random() % rows.size()];
            std::copy(row.begin(), row.end(), pixels.begin() + 8 * r);
        }
        std::uint8_t tile[16];
        PixelsToPlanes(pixels, tile);
        planar.insert(planar.end(), tile, tile + 16);
    }
    return planar;
}

TEST(SegmentPricer, PricesEveryRangeOfGeneratedTilesAsTheCoderCounts) {
    std::mt19937 random(2024);
    for (int trial = 0; trial < 300; ++trial) {
        TBytes planar = GeneratedTiles(random, 1 + random() % 12);
        if (trial % 3 == 0)
            for (auto& byte : planar) byte = static_cast<std::uint8_t>(random());  // dense noise
        ExpectEveryRangePricedExactly(planar, "trial " + std::to_string(trial));
    }
}

TEST(SegmentPricer, PricesEveryRangeOfRealBanks) {
    const std::filesystem::path folder = CorpusDir() / "chr";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
    for (const char* name :
         {"little-things-bingo.chr", "8bitworkshop-jroatch-font.chr", "little-things-insane.chr"}) {
        TBytes bank = ReadFile(folder / name);
        bank.resize(std::min<std::size_t>(bank.size(), 96 * 16));
        ExpectEveryRangePricedExactly(bank, name);
    }
}

}  // namespace
