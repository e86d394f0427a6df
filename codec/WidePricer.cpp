#include "WidePricer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "WideLanes.h"

namespace {

using namespace PackedFormat;

// The pricer's bits of a header entry and of the codes after a colour, by the colour and the set
// of its successors, as TSegmentPricer counts them: entry bits when the set has fewer than three,
// what a pixel that keeps the colour and one that changes it cost.
struct TColorPrices {
    std::uint8_t EntryBits;
    std::uint8_t StayBits;
    std::uint8_t ChangeBits;
    bool Three;
};

constexpr TColorPrices PricesOf(std::uint32_t a, std::uint32_t successors) {
    const auto count = static_cast<std::uint32_t>(std::popcount(successors));
    TColorPrices prices{};
    prices.Three = count == 3;
    prices.EntryBits = static_cast<std::uint8_t>(SuccessorCountBits);
    if (count == 1 || count == 2)
        prices.EntryBits =
            static_cast<std::uint8_t>(prices.EntryBits + Slot0Codes[a][std::countr_zero(successors)].Len);
    if (count == 2) prices.EntryBits += 1;  // the order bit
    prices.StayBits = count == 0 ? 0 : StayCode.Len;
    prices.ChangeBits = count == 0 ? 0 : SlotCodes[count][count - 1].Len;
    return prices;
}

struct TPriceTable {
    TColorPrices Prices[4][16];
};
constexpr TPriceTable MakePriceTable() {
    TPriceTable table{};
    for (std::uint32_t a = 0; a < 4; ++a)
        for (std::uint32_t set = 0; set < 16; ++set) table.Prices[a][set] = PricesOf(a, set & ~(1u << a));
    return table;
}
constexpr TPriceTable PriceTable = MakePriceTable();

// With three successors the most frequent takes slot 0, whose code is one bit shorter than the
// others', and the header's slot-0 code for it takes one length for the lowest other colour and
// another for the rest.
static_assert(SlotCodes[3][1].Len == SlotCodes[3][2].Len && SlotCodes[3][0].Len + 1 == SlotCodes[3][1].Len);
static_assert(Slot0CodeByRank[1].Len == Slot0CodeByRank[2].Len);
constexpr std::uint16_t LowestSlot0Bits = Slot0CodeByRank[0].Len;
constexpr std::uint16_t OtherSlot0Extra = Slot0CodeByRank[1].Len - Slot0CodeByRank[0].Len;

// A tile's table flag and eight row flags.
constexpr std::uint16_t TileFlagBits = 9;

}  // namespace

namespace {

// The pairs of a row, 4 bits a pair (pair 4 a + b at bit 4 (4 a + b)), from the row packed two bits
// a pixel (pixel x at bit 2 x): the pairs of four pixels from one table, of the last two from another.
struct TPairNibbles {
    std::uint64_t OfFour[256];
    std::uint64_t OfTwo[16];
};
constexpr TPairNibbles MakePairNibbles() {
    TPairNibbles nibbles{};
    for (std::uint32_t w = 0; w < 256; ++w)
        for (std::uint32_t i = 0; i < 3; ++i)
            nibbles.OfFour[w] += 1ull << (4 * (4 * (w >> (2 * i) & 3) + (w >> (2 * i + 2) & 3)));
    for (std::uint32_t w = 0; w < 16; ++w) nibbles.OfTwo[w] = 1ull << (4 * (4 * (w & 3) + (w >> 2)));
    return nibbles;
}
constexpr TPairNibbles PairNibbles = MakePairNibbles();

// The eight colours of a row, one a byte, as 16 bits.
std::uint32_t PackedRow(std::uint64_t row) {
    row = (row | row >> 6) & 0x000F000F000F000Full;
    row = (row | row >> 12) & 0x000000FF000000FFull;
    return static_cast<std::uint32_t>((row | row >> 24) & 0xFFFF);
}

// Bit p set where nibble p of nibbles is not 0.
std::uint16_t NonZeroNibbles(std::uint64_t nibbles) {
    std::uint64_t bits = (nibbles | nibbles >> 1 | nibbles >> 2 | nibbles >> 3) & 0x1111111111111111ull;
    bits = (bits | bits >> 3) & 0x0303030303030303ull;
    bits = (bits | bits >> 6) & 0x000F000F000F000Full;
    bits = (bits | bits >> 12) & 0x000000FF000000FFull;
    return static_cast<std::uint16_t>(bits | bits >> 24);
}

}  // namespace

TWidePricer::TWidePricer(const TPixelTile* pixels, std::uint32_t tileCount) : TileCount(tileCount) {
    // The running pair counts, even pairs in one register and odd ones in another, kept a boundary
    // at a time and made into the rows of Counts once all are known: 32 counts stored a boundary
    // into 32 arrays would cost more than the counting.
    struct TRunning {
        TWideLanes AllEven;
        TWideLanes AllOdd;
        TWideLanes CodedEven;
        TWideLanes CodedOdd;
    };
    TRunning running[Boundaries];
    running[0] = {WideSplat(0), WideSplat(0), WideSplat(0), WideSplat(0)};
    std::uint16_t codedRows = 0;
    Counts.CodedRows[0] = 0;
    // No real row is eight bytes 0xFF, so tile 0's first row repeats nothing.
    std::uint64_t previousRow = ~std::uint64_t{0};
    for (std::uint32_t t = 0; t < tileCount; ++t) {
        TTile& tile = Tiles[t];
        // A tile's pairs, and those of its rows that repeat the row before them, in 8-bit lanes of
        // two registers: pairs of even index in one, of odd index in the other. Counted in
        // registers, not in an array: the long runs of one colour in real tiles would make every
        // count of a pair wait for the one before.
        std::uint64_t tileEven = 0;
        std::uint64_t tileOdd = 0;
        std::uint64_t repeatedEven = 0;
        std::uint64_t repeatedOdd = 0;
        std::uint32_t repeatedRows = 0;
        std::uint64_t firstRowCounts = 0;
        std::uint64_t anyCounts = 0;  // a nibble not 0 where the tile has the pair
        for (int r = 0; r < 8; ++r) {
            const std::uint64_t row = RowWord(pixels[t].data() + 8 * r);
            const bool repeats = row == previousRow;
            // 4 bits a pair for one row, which has seven.
            const std::uint32_t packed = PackedRow(row);
            const std::uint64_t rowCounts = PairNibbles.OfFour[packed & 0xFF] +
                                            PairNibbles.OfFour[packed >> 6 & 0xFF] +
                                            PairNibbles.OfTwo[packed >> 12];
            const std::uint64_t even = rowCounts & 0x0F0F0F0F0F0F0F0Full;
            const std::uint64_t odd = rowCounts >> 4 & 0x0F0F0F0F0F0F0F0Full;
            const std::uint64_t repeatMask = 0 - static_cast<std::uint64_t>(repeats);
            tileEven += even;
            tileOdd += odd;
            anyCounts |= rowCounts;
            repeatedEven += even & repeatMask;
            repeatedOdd += odd & repeatMask;
            repeatedRows |= static_cast<std::uint32_t>(repeats) << r;
            codedRows = static_cast<std::uint16_t>(codedRows + !repeats);
            if (r == 0) firstRowCounts = rowCounts & repeatMask;
            previousRow = row;
        }
        // A lane of the repeated counts never exceeds that of all, so they subtract lane by lane.
        const TRunning& before = running[t];
        running[t + 1] = {before.AllEven + WideFromBytes(tileEven), before.AllOdd + WideFromBytes(tileOdd),
                          before.CodedEven + WideFromBytes(tileEven - repeatedEven),
                          before.CodedOdd + WideFromBytes(tileOdd - repeatedOdd)};
        Counts.CodedRows[t + 1] = codedRows;
        tile.RepeatedRows = static_cast<std::uint8_t>(repeatedRows);
        tile.FirstRepeats = repeatedRows & 1;
        tile.Followed = NonZeroNibbles(anyCounts);
        if (tile.FirstRepeats) {
            for (int p = 0; p < 16; ++p)
                tile.FirstPairs[p] = static_cast<std::uint8_t>(firstRowCounts >> (4 * p) & 0xF);
            for (int a = 0; a < 4; ++a)
                tile.FirstChanges[a] = static_cast<std::uint8_t>(
                    tile.FirstPairs[4 * a] + tile.FirstPairs[4 * a + 1] + tile.FirstPairs[4 * a + 2] +
                    tile.FirstPairs[4 * a + 3] - tile.FirstPairs[5 * a]);
        } else {
            std::memset(tile.FirstPairs, 0, sizeof tile.FirstPairs);
            std::memset(tile.FirstChanges, 0, sizeof tile.FirstChanges);
        }
    }
    // Past the last boundary the counts stay as they are there: read, never used.
    for (std::uint32_t boundary = tileCount + 1; boundary < Boundaries; ++boundary) {
        running[boundary] = running[tileCount];
        Counts.CodedRows[boundary] = codedRows;
    }
    for (std::uint32_t boundary = 0; boundary < Boundaries; ++boundary)
        Counts.Tiles[boundary] = static_cast<std::uint16_t>(boundary);
    // Eight boundaries at a time: their counts of eight pairs turned into eight pairs' counts.
    static_assert(Boundaries % Width == 0);
    for (std::uint32_t boundary = 0; boundary < Boundaries; boundary += Width) {
        const auto intoRows = [&](TWideLanes TRunning::*counts, std::uint16_t(&rows)[16][Boundaries],
                                  int odd) {
            TWideLanes block[Width];
            for (std::uint32_t k = 0; k < Width; ++k) block[k] = running[boundary + k].*counts;
            WideTranspose(block);
            for (std::uint32_t i = 0; i < Width; ++i) WideStore(block[i], &rows[2 * i + odd][boundary]);
        };
        intoRows(&TRunning::AllEven, Counts.AllPairs, 0);
        intoRows(&TRunning::AllOdd, Counts.AllPairs, 1);
        intoRows(&TRunning::CodedEven, Counts.CodedPairs, 0);
        intoRows(&TRunning::CodedOdd, Counts.CodedPairs, 1);
    }
    for (int a = 0; a < 4; ++a) {
        const auto& coded = Counts.CodedPairs;
        const std::uint16_t* stays = coded[5 * a];
        for (std::uint32_t boundary = 0; boundary < Boundaries; ++boundary) {
            const auto changes = static_cast<std::uint16_t>(
                coded[4 * a][boundary] + coded[4 * a + 1][boundary] + coded[4 * a + 2][boundary] +
                coded[4 * a + 3][boundary] - stays[boundary]);
            Counts.CodedChanges[a][boundary] = changes;
            Counts.CodedCostOfThree[a][boundary] =
                static_cast<std::uint16_t>(StayCode.Len * stays[boundary] + SlotCodes[3][1].Len * changes);
        }
    }

    for (std::uint32_t p = 0; p < 16; ++p)
        Tiles[tileCount].NextWith[p] = static_cast<std::uint8_t>(tileCount);
    for (std::uint32_t t = tileCount; t-- > 0;) {
        for (std::uint32_t p = 0; p < 16; ++p)
            Tiles[t].NextWith[p] =
                (Tiles[t].Followed >> p & 1) ? static_cast<std::uint8_t>(t) : Tiles[t + 1].NextWith[p];
    }
}

void TWidePricer::CostsFrom(std::uint32_t first, std::uint32_t lastEnd, bool firstRowMayRepeat,
                            std::uint16_t* costs) const {
    // The counts at the start, as TSegmentPricer takes them: a first row that the prefixes count as
    // a repeat is coded in a segment of its own, unless it may repeat the tile before's last.
    const TTile& firstTile = Tiles[first];
    const bool takeFirstRow = firstTile.FirstRepeats && !firstRowMayRepeat;
    TWideLanes allFrom[16];
    TWideLanes codedFrom[16];
    TWideLanes changesFrom[4];
    for (int p = 0; p < 16; ++p) {
        allFrom[p] = WideSplat(Counts.AllPairs[p][first]);
        codedFrom[p] = WideSplat(static_cast<std::uint16_t>(Counts.CodedPairs[p][first] -
                                                            (takeFirstRow ? firstTile.FirstPairs[p] : 0)));
    }
    for (int a = 0; a < 4; ++a)
        changesFrom[a] = WideSplat(static_cast<std::uint16_t>(
            Counts.CodedChanges[a][first] - (takeFirstRow ? firstTile.FirstChanges[a] : 0)));
    TWideLanes costOfThreeFrom[4];
    for (int a = 0; a < 4; ++a) {
        const std::uint32_t stays = 5 * a;
        const std::uint32_t firstStays = takeFirstRow ? firstTile.FirstPairs[stays] : 0;
        const std::uint32_t firstChanges = takeFirstRow ? firstTile.FirstChanges[a] : 0;
        costOfThreeFrom[a] = WideSplat(static_cast<std::uint16_t>(Counts.CodedCostOfThree[a][first] -
                                                                  StayCode.Len * firstStays -
                                                                  SlotCodes[3][1].Len * firstChanges));
    }
    const TWideLanes codedRowsFrom =
        WideSplat(static_cast<std::uint16_t>(Counts.CodedRows[first] - (takeFirstRow ? 1 : 0)));
    const TWideLanes tilesFrom = WideSplat(static_cast<std::uint16_t>(first));

    std::uint32_t followed = 0;
    for (std::uint32_t end = first + 1; end <= lastEnd;) {
        // The ends from here to runLast take the pairs of the same tiles, whose successor sets fix
        // every colour's header entry and codes.
        followed |= Tiles[end - 1].Followed;
        std::uint32_t nextNew = TileCount;
        for (std::uint32_t b = 0; b < 16; ++b)
            if (!(followed >> b & 1)) nextNew = std::min<std::uint32_t>(nextNew, Tiles[end].NextWith[b]);
        const std::uint32_t runLast = std::min(lastEnd, std::max(nextNew, end));

        std::uint16_t fixedBits = 0;
        TWideLanes stayBits[4];
        TWideLanes changeBits[4];
        bool three[4];
        for (std::uint32_t a = 0; a < 4; ++a) {
            const TColorPrices& prices = PriceTable.Prices[a][(followed >> (4 * a)) & 0xF];
            three[a] = prices.Three;
            fixedBits = static_cast<std::uint16_t>(fixedBits +
                                                   (prices.Three ? SuccessorCountBits : prices.EntryBits));
            stayBits[a] = WideSplat(prices.StayBits);
            changeBits[a] = WideSplat(prices.ChangeBits);
        }
        const TWideLanes fixed = WideSplat(fixedBits);
        const TWideLanes lowest = WideSplat(LowestSlot0Bits);
        const TWideLanes extra = WideSplat(OtherSlot0Extra);

        for (std::uint32_t at = end; at <= runLast; at += Width) {
            const TWideLanes tiles = WideLoad(&Counts.Tiles[at]) - tilesFrom;
            const TWideLanes codedRows = WideLoad(&Counts.CodedRows[at]) - codedRowsFrom;
            TWideLanes bits = fixed + tiles * WideSplat(TileFlagBits) + codedRows * WideSplat(ColorBits);
            // Where no row of the eight runs repeats the one before, as in noise, the coded pairs
            // are all the pairs, and the most frequent successor's coded count is the largest of
            // the three; the lowest other colour wins wherever it has that count.
            const bool everyRowCoded = WideAllSet(WideEqualMask(codedRows, tiles * WideSplat(8)));
            for (std::uint32_t a = 0; a < 4; ++a) {
                if (!three[a]) {
                    const std::uint32_t stays = 5 * a;
                    bits += (WideLoad(&Counts.CodedPairs[stays][at]) - codedFrom[stays]) * stayBits[a];
                    bits += (WideLoad(&Counts.CodedChanges[a][at]) - changesFrom[a]) * changeBits[a];
                    continue;
                }
                bits += WideLoad(&Counts.CodedCostOfThree[a][at]) - costOfThreeFrom[a];
                const std::uint32_t p0 = 4 * a + OtherColors[a][0];
                const std::uint32_t p1 = 4 * a + OtherColors[a][1];
                const std::uint32_t p2 = 4 * a + OtherColors[a][2];
                const TWideLanes f0 = WideLoad(&Counts.AllPairs[p0][at]) - allFrom[p0];
                const TWideLanes f1 = WideLoad(&Counts.AllPairs[p1][at]) - allFrom[p1];
                const TWideLanes f2 = WideLoad(&Counts.AllPairs[p2][at]) - allFrom[p2];
                if (everyRowCoded) {
                    const TWideLanes top = WideMaxBelowHalf(f0, WideMaxBelowHalf(f1, f2));
                    bits += lowest + (~WideEqualMask(f0, top) & extra) - top;
                    continue;
                }
                // The most frequent of three successors, on equal counts the lowest colour.
                const TWideLanes middleWins = WideGreaterMask(f1, f0);
                const TWideLanes highestWins = WideGreaterMask(f2, WideSelect(middleWins, f1, f0));
                const TWideLanes codedTop =
                    WideSelect(highestWins, WideLoad(&Counts.CodedPairs[p2][at]) - codedFrom[p2],
                               WideSelect(middleWins, WideLoad(&Counts.CodedPairs[p1][at]) - codedFrom[p1],
                                          WideLoad(&Counts.CodedPairs[p0][at]) - codedFrom[p0]));
                bits += lowest + ((middleWins | highestWins) & extra) - codedTop;
            }
            // Up to seven past runLast are written too, and overwritten by the next run or unused.
            WideStore(bits, costs + at);
        }
        end = runLast + 1;
    }
}
