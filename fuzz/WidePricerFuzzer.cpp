// The planner's wide pricer against the plain pricer on arbitrary tiles: the same cost for every
// run of tiles, from every first tile, to the last tile and to the one before it, afresh and after
// the tile before. Both plans, the default and the smallest, rest on these costs alone, so equal
// costs give the same segments and the same bytes. Inputs longer than 255 tiles are cut.
#include <algorithm>
#include <memory>

#include "FuzzCheck.h"
#include "PackedFormat.h"
#include "SegmentPricer.h"
#include "WidePricer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto tiles = static_cast<std::uint32_t>(
        std::min<std::size_t>(size / PackedFormat::TileBytes, PackedFormat::MaxTiles));
    const auto pixels = std::make_unique<TPixelTile[]>(tiles + 1);
    for (std::uint32_t t = 0; t < tiles; ++t)
        PlanesToPixels(std::span<const std::uint8_t, 16>(data + PackedFormat::TileBytes * t, 16), pixels[t]);

    const TSegmentPricer plain(pixels.get(), tiles);
    const auto wide = std::make_unique<TWidePricer>(pixels.get(), tiles);
    std::uint32_t plainCosts[257];
    std::uint16_t wideCosts[TWidePricer::CostsRoom];
    for (std::uint32_t first = 0; first < tiles; ++first) {
        for (const bool mayRepeat : {false, true}) {
            for (const std::uint32_t lastEnd : {tiles, std::max(first + 1, tiles - 1)}) {
                plain.CostsFrom(first, lastEnd, mayRepeat, plainCosts);
                wide->CostsFrom(first, lastEnd, mayRepeat, wideCosts);
                ZEDRIN_CHECK(
                    std::equal(plainCosts + first + 1, plainCosts + lastEnd + 1, wideCosts + first + 1));
            }
        }
    }
    return 0;
}
