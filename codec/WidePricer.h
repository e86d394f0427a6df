// The segment pricer of the planner: the same costs as TSegmentPricer, eight segment ends at a
// time. Each count it needs is a prefix sum of its own, 16 bits a tile boundary, so that the
// counts of eight consecutive ends lie side by side; and the ends are taken in runs over which no
// new pair of colours appears, so that the header and the price of each code stay the same for the
// whole run. TSegmentPricer (reference/SegmentPricer.h) stays as the plain form that tests and
// fuzzers hold this one against.
#pragma once

#include <cstdint>

#include "PackedFormat.h"
#include "TCODEC.h"

class TWidePricer {
public:
    // The first tileCount tiles of pixels, at most MaxTiles; the pricer keeps no reference to them.
    TWidePricer(const TPixelTile* pixels, std::uint32_t tileCount);

    // As TSegmentPricer::CostsFrom, but in 16 bits (a segment weighs at most MaxTileBits a tile),
    // and costs must have room for CostsRoom entries: past lastEnd it may write up to seven of its own.
    static constexpr std::uint32_t CostsRoom = PackedFormat::MaxTiles + 2 + 7;
    static_assert(PackedFormat::MaxTiles * PackedFormat::MaxTileBits <= UINT16_MAX);
    void CostsFrom(std::uint32_t first, std::uint32_t lastEnd, bool firstRowMayRepeat,
                   std::uint16_t* costs) const;

    // What the writer takes from the pricing: the pixel pairs a -> b (index 4 a + b) over all rows of
    // tiles first to end - 1, and the rows of tile t that equal the row before them, bit r for row r
    // (row 0 against the last row of tile t - 1; never for tile 0).
    void PairsOf(std::uint32_t first, std::uint32_t end, std::uint16_t (&pairs)[16]) const {
        for (int p = 0; p < 16; ++p)
            pairs[p] = static_cast<std::uint16_t>(Counts.AllPairs[p][end] - Counts.AllPairs[p][first]);
    }
    std::uint8_t RepeatedRowsOf(std::uint32_t t) const { return Tiles[t].RepeatedRows; }

private:
    static constexpr std::uint32_t Width = 8;
    static_assert(CostsRoom >= PackedFormat::MaxTiles + 1 + Width);
    // Tile boundaries 0 to MaxTiles, and room to read eight from the last one on.
    static constexpr std::uint32_t Boundaries = PackedFormat::MaxTiles + 1 + Width;

    // The counts of pixel pairs a -> b (index 4 a + b) at every tile boundary, over the rows before
    // it: over all rows, and over the rows that differ from the row before them (coded rows); and
    // per colour a the coded pairs that change it and what the pixels after a cost when a has three
    // successors (the most frequent one's bit saved aside), and the number of coded rows.
    struct TCounts {
        std::uint16_t AllPairs[16][Boundaries];
        std::uint16_t CodedPairs[16][Boundaries];
        std::uint16_t CodedChanges[4][Boundaries];
        std::uint16_t CodedCostOfThree[4]
                                      [Boundaries];  // coded pixels after a, priced as with three successors
        std::uint16_t CodedRows[Boundaries];
        std::uint16_t Tiles[Boundaries];
    };
    // Per tile: whether its first row repeats the tile before's last, and then that row's pairs and
    // changes; the pairs that occur in its rows, bit 4 a + b; and per pair the first tile from this
    // one on where it occurs, TileCount where none does.
    struct TTile {
        bool FirstRepeats;
        std::uint8_t RepeatedRows;
        std::uint8_t FirstPairs[16];
        std::uint8_t FirstChanges[4];
        std::uint16_t Followed;
        std::uint8_t NextWith[16];
    };

    std::uint32_t TileCount;
    TCounts Counts;
    TTile Tiles[PackedFormat::MaxTiles + 1];
};
