// Prices runs of consecutive tiles as segments without coding them: for each run, exactly the bits
// that CodeSegment counts for the same tiles.
//
// A segment costs its header, a table flag and eight row flags a tile, and per coded row two bits
// for the first pixel and a code for each pixel after it. A colour's header entry and the codes of
// the pixels that follow it depend only on which other colours follow it in the segment and, when
// all three do, on which follows most often: with n successors a pixel that keeps the colour costs
// 1 bit and one that changes it n bits, except that with three the most frequent costs 2. So a
// run's cost needs only its pair counts, and these are differences of counts summed per tile.
#pragma once

#include <cstdint>
#include <vector>

#include "Lanes.h"
#include "TCODEC.h"

class TSegmentPricer {
public:
    // The first tileCount tiles of pixels; the pricer keeps no reference to them.
    TSegmentPricer(const TPixelTile* pixels, std::uint32_t tileCount);

    // costs[end] := the cost of tiles first to end - 1 as one segment, for every end from
    // first + 1 to lastEnd. When firstRowMayRepeat is set the segment's first row is sent as a
    // repeat if it equals the last row of the tile before it, as a segment that follows another
    // may do; the segments that CodeSegment codes never do.
    void CostsFrom(std::uint32_t first, std::uint32_t lastEnd, bool firstRowMayRepeat,
                   std::uint32_t* costs) const;

private:
    // Pixel pairs by their left colour a, one lane a colour: those whose right colour is the lowest, the
    // middle and the highest other colour of a, those that keep a, and all that change it.
    struct TPairCounts {
        TLanes ToOther[3];
        TLanes Stays;
        TLanes Changes;
    };
    // At a tile boundary t, over the rows before tile t: the pairs of all rows, and the number and
    // the pairs of the rows that differ from the row before them (row 0 of tile 0 among them).
    struct TPrefix {
        TPairCounts All;
        TPairCounts Coded;
        std::uint32_t CodedRows;
        std::uint16_t Followed;  // bit 4 * a + b: colour b follows colour a in the last tile's rows
    };
    // Per tile: the pairs of its first row, and whether that row equals the last row of the tile before.
    struct TFirstRow {
        TPairCounts Pairs;
        bool Repeats;
    };
    std::vector<TPrefix> Prefixes;
    std::vector<TFirstRow> FirstRows;

    static void AddPairs(TPairCounts& counts, const TPairCounts& more);
    static void SubtractPairs(TPairCounts& counts, const TPairCounts& fewer);
};
