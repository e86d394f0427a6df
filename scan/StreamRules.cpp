#include "StreamRules.h"

#include <algorithm>
#include <bit>

#include "HeaderTables.h"
#include "TilePlanes.h"

namespace {

using namespace HeaderTables;

// A row that no decoded row equals: the decoder's previous row before anything was read.
constexpr std::uint32_t NoColorRow = 0x10000;
// How the decoder writes that row out: every pixel colour 3.
constexpr TRowBits NoColorWritten = 0xFFFF;

constexpr std::uint16_t SamePairs = 0x8421;  // c -> c for every c: no pairs

// Bit d of the result for every pair c -> d of the pair set, for one colour c.
constexpr std::uint8_t SuccessorsIn(std::uint16_t pairSet, std::uint32_t c) {
    return static_cast<std::uint8_t>((pairSet >> (4 * c)) & 0xF);
}

std::uint8_t FirstColorIn(std::uint16_t pairSet) {
    return static_cast<std::uint8_t>(std::countr_zero(static_cast<unsigned>(pairSet)) / 4);
}

// The last bytes of the data, with 0 bytes after them.
[[gnu::noinline]] std::uint64_t PeekBitsNearEnd(const std::uint8_t* data, std::uint32_t size,
                                                std::uint64_t pos) {
    const std::uint64_t byte = pos >> 3;
    std::uint64_t word = 0;
    for (std::uint64_t i = 0; i < 8; ++i) word = word << 8 | (byte + i < size ? data[byte + i] : 0u);
    return word << (pos & 7);
}

// The next 64 bits from bit pos of data on, the first in the top bit; past size they are 0.
inline std::uint64_t PeekBits(const std::uint8_t* data, std::uint32_t size, std::uint64_t pos) {
    const std::uint64_t byte = pos >> 3;
    if (byte + 8 > size) return PeekBitsNearEnd(data, size, pos);
    const std::uint8_t* p = data + byte;
    const std::uint64_t word =
        static_cast<std::uint64_t>(p[0]) << 56 | static_cast<std::uint64_t>(p[1]) << 48 |
        static_cast<std::uint64_t>(p[2]) << 40 | static_cast<std::uint64_t>(p[3]) << 32 |
        static_cast<std::uint64_t>(p[4]) << 24 | static_cast<std::uint64_t>(p[5]) << 16 |
        static_cast<std::uint64_t>(p[6]) << 8 | static_cast<std::uint64_t>(p[7]);
    return word << (pos & 7);
}

void SetLength(TStreamFacts& facts, std::uint64_t pos, std::uint64_t limitBits) {
    facts.Length = static_cast<std::uint32_t>((pos + 7) / 8);
    facts.Consumed = static_cast<std::uint32_t>((pos + 15) / 16 * 2);
    facts.PastEnd = pos > limitBits;
}

// Three offsets in four break rule 1, 2 or 3, which the first 30 bits show: the tile count, tile
// 0's table flag and, after a header whose length its entries' first bits give, the first row's
// flag. Those are judged here without reading anything else.
bool BreaksFirstRules(const std::uint8_t* data, std::uint32_t size, std::uint32_t minTiles,
                      TStreamFacts& facts) {
    const std::uint64_t limitBits = 8ull * size;
    std::uint64_t word = PeekBits(data, size, 0);
    facts.Tiles = static_cast<std::uint32_t>(word >> 56);
    std::uint64_t pos;
    if (facts.Tiles < minTiles) {
        facts.Break.Rule = 1;
        pos = PackedFormat::TileCountBits;
    } else if ((word >> 55) & 1) {
        facts.Break.Rule = 2;
        pos = PackedFormat::TileCountBits + 1;
    } else {
        word <<= PackedFormat::TileCountBits + 1;
        pos = PackedFormat::TileCountBits + 1;
        for (int c = 3; c >= 0; --c) {
            const std::uint8_t len = HeaderEntries[c][word >> (64 - HeaderEntryBits)].Len;
            word <<= len;
            pos += len;
        }
        if (!(word >> 63)) return false;
        facts.Break.Rule = 3;
        facts.Segments = 1;
    }
    if (pos > limitBits) facts.Break.Rule = 8;
    SetLength(facts, pos, limitBits);
    return true;
}

class TStreamReader {
public:
    TStreamReader(const std::uint8_t* data, std::uint32_t size, std::uint32_t minTiles, TReadDepth depth,
                  TStreamRows* rows)
        : Data(data),
          Size(size),
          LimitBits(8ull * size),
          MinTiles(minTiles),
          StopAtBreak(depth == TReadDepth::UntilBroken),
          Rows(rows) {}

    TStreamFacts Read();

private:
    std::uint64_t Peek() const { return PeekBits(Data, Size, Pos); }
    std::uint32_t Take(std::uint32_t n) {
        const std::uint32_t value = static_cast<std::uint32_t>(Peek() >> (64 - n));
        Pos += n;
        return value;
    }

    // Keeps the first break; true when reading stops here. A break seen after the stream has run
    // past the data is a break of rule 8, which came first.
    bool Broken(TRuleBreak found) {
        if (Facts.Break.Rule != 0) return false;
        if (Pos > LimitBits) found = TRuleBreak{.Rule = 8};
        Facts.Break = found;
        return StopAtBreak;
    }
    bool RanPastEnd() { return Pos > LimitBits && Broken({.Rule = 8}); }

    void ReadHeader();
    void KeepTablesOfNoColor();
    // Reads row r, or the run of repeats that begins there, and leaves r at the last row read.
    bool ReadRow(std::uint32_t tile, std::uint8_t& r, bool firstOfSegment);
    bool EndSegment(std::uint32_t lastTile);

    const std::uint8_t* Data;
    std::uint32_t Size;
    std::uint64_t LimitBits;
    std::uint32_t MinTiles;
    bool StopAtBreak;
    TStreamRows* Rows;

    std::uint64_t Pos = 0;
    TStreamFacts Facts;

    // The tables in force, one header entry a colour, with the steps of all four side by side,
    // and every pair c -> d that they allow, bit 4 c + d.
    const THeaderEntry* Entries[4] = {};
    std::uint8_t Steps[4 << StepBits] = {};
    std::uint16_t DeclaredPairs = 0;

    // The segment so far: where it began, the pairs that occurred and how often (c -> c too,
    // unused). The counts of the last few tiles wait in 8-bit lanes, pairs 4 c + d of even d in
    // EvenLanes and of odd d in OddLanes: a tile adds at most 56 to one lane, so four fit.
    std::uint32_t SegmentFirstTile = 0;
    std::uint16_t SegmentPairs = 0;
    std::uint16_t PairCounts[16] = {};
    std::uint64_t EvenLanes = 0;
    std::uint64_t OddLanes = 0;
    std::uint32_t TilesInLanes = 0;

    // The row before, and how often each pair occurs in it, 4 bits a pair, which a repeat counts again.
    std::uint32_t PrevRow = NoColorRow;
    std::uint16_t PrevPairs = 0;
    std::uint64_t PrevCounts = 0;

    void CountRow(std::uint64_t counts) {
        EvenLanes += counts & 0x0F0F0F0F0F0F0F0Full;
        OddLanes += counts >> 4 & 0x0F0F0F0F0F0F0F0Full;
    }
    void AddLanes() {
        for (int k = 0; k < 8; ++k) {
            PairCounts[2 * k] = static_cast<std::uint16_t>(PairCounts[2 * k] + (EvenLanes >> 8 * k & 0xFF));
            PairCounts[2 * k + 1] =
                static_cast<std::uint16_t>(PairCounts[2 * k + 1] + (OddLanes >> 8 * k & 0xFF));
        }
        EvenLanes = 0;
        OddLanes = 0;
        TilesInLanes = 0;
    }
};

void TStreamReader::ReadHeader() {
    Facts.Segments += 1;
    DeclaredPairs = 0;
    // A header takes at most 20 bits, all of them within one word.
    std::uint64_t word = Peek();
    for (int c = 3; c >= 0; --c) {
        const THeaderEntry& entry = HeaderEntries[c][word >> (64 - HeaderEntryBits)];
        word <<= entry.Len;
        Pos += entry.Len;
        Entries[c] = &entry;
        std::copy(std::begin(entry.Steps), std::end(entry.Steps), Steps + (c << StepBits));
        DeclaredPairs = static_cast<std::uint16_t>(DeclaredPairs | entry.Successors << (4 * c));
    }
}

// A stream whose tile 0 keeps the tables in force is read with those of a fresh decoder: no colour
// has successors.
void TStreamReader::KeepTablesOfNoColor() {
    for (int c = 0; c < 4; ++c) {
        Entries[c] = &HeaderEntries[c][0];
        std::copy(std::begin(Entries[c]->Steps), std::end(Entries[c]->Steps), Steps + (c << StepBits));
    }
}

bool TStreamReader::ReadRow(std::uint32_t tile, std::uint8_t& r, bool firstOfSegment) {
    std::uint64_t word = Peek();
    if (word >> 63) {
        // Repeats come in runs, taken together: within one tile they add at most 8 times a row's
        // counts to the lanes. A repeat counts the pairs of the row it repeats once more; at the
        // start of a segment that row may come from the segment before, under other tables.
        const auto run = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::countl_one(word)), 8u - r);
        Pos += run;
        const std::uint8_t first = r;
        const TRowBits row = PrevRow == NoColorRow ? NoColorWritten : static_cast<TRowBits>(PrevRow);
        if (Rows) std::fill_n(Rows->begin() + 8 * tile + r, run, row);
        r = static_cast<std::uint8_t>(r + run - 1);
        EvenLanes += (PrevCounts & 0x0F0F0F0F0F0F0F0Full) * run;
        OddLanes += (PrevCounts >> 4 & 0x0F0F0F0F0F0F0F0Full) * run;
        SegmentPairs |= PrevPairs;
        if (const std::uint16_t undeclared = PrevPairs & ~DeclaredPairs) {
            const std::uint8_t c = FirstColorIn(undeclared);
            if (Broken({.Rule = 4,
                        .Tile = tile,
                        .Row = first,
                        .FirstTile = SegmentFirstTile,
                        .Color = c,
                        .Declared = SuccessorsIn(DeclaredPairs, c),
                        .Occurring = SuccessorsIn(SegmentPairs, c)}))
                return true;
        }
        return RanPastEnd();
    }

    // A coded row takes at most 24 bits, all of them within one word. Each pixel is one table step,
    // without a branch: random bytes would mispredict every one.
    word <<= 1;
    std::uint32_t c = static_cast<std::uint32_t>(word >> 62);
    word <<= 2;
    std::uint64_t used = 3;
    std::uint32_t row = c;
    std::uint32_t pairs = 0;
    std::uint64_t counts = 0;
    for (std::uint32_t x = 0; x < 7; ++x) {
        const std::uint8_t step = Steps[(c << StepBits) + (word >> (64 - StepBits))];
        const std::uint32_t len = step >> 2;
        const std::uint32_t d = step & 3;
        word <<= len;
        used += len;
        const std::uint32_t pair = 4 * c + d;
        counts += 1ull << 4 * pair;
        pairs |= 1u << pair;
        row = row << 2 | d;
        c = d;
    }
    Pos += used;
    CountRow(counts);
    PrevCounts = counts;
    if (Rows) (*Rows)[8 * tile + r] = static_cast<TRowBits>(row);
    PrevPairs = static_cast<std::uint16_t>(pairs & ~SamePairs);
    SegmentPairs |= PrevPairs;
    const bool same = row == PrevRow;
    PrevRow = row;
    if (same && !firstOfSegment && Broken({.Rule = 6, .Tile = tile, .Row = r})) return true;
    return RanPastEnd();
}

// Rules 4 and 5 can only be judged once every row of the segment has been read.
bool TStreamReader::EndSegment(std::uint32_t lastTile) {
    AddLanes();
    if (const std::uint16_t differ = SegmentPairs ^ DeclaredPairs) {
        const std::uint8_t c = FirstColorIn(differ);
        if (Broken({.Rule = 4,
                    .Tile = lastTile,
                    .FirstTile = SegmentFirstTile,
                    .Color = c,
                    .Declared = SuccessorsIn(DeclaredPairs, c),
                    .Occurring = SuccessorsIn(SegmentPairs, c)}))
            return true;
    }
    for (std::uint8_t c = 0; c < 4; ++c) {
        const THeaderEntry& entry = *Entries[c];
        if (entry.Count != 3) continue;
        const std::uint16_t slot0 = PairCounts[4 * c + entry.Slots[0]];
        for (std::uint8_t s = 1; s < 3; ++s) {
            const std::uint16_t other = PairCounts[4 * c + entry.Slots[s]];
            if (other > slot0 && Broken({.Rule = 5,
                                         .Tile = lastTile,
                                         .FirstTile = SegmentFirstTile,
                                         .Color = c,
                                         .Slot0Color = entry.Slots[0],
                                         .OtherColor = entry.Slots[s],
                                         .Slot0Count = slot0,
                                         .OtherCount = other}))
                return true;
        }
    }
    return false;
}

TStreamFacts TStreamReader::Read() {
    Facts.Tiles = Take(PackedFormat::TileCountBits);
    const std::uint32_t n = Facts.Tiles;
    bool stop = n < MinTiles && Broken({.Rule = 1});
    for (std::uint32_t t = 0; t < n && !stop; ++t) {
        const bool newTables = Take(1) == 0;
        if (t == 0 && !newTables) {
            if (Broken({.Rule = 2})) break;
            KeepTablesOfNoColor();
        }
        if (newTables) {
            if (t > 0 && EndSegment(t - 1)) break;
            ReadHeader();
            SegmentFirstTile = t;
            SegmentPairs = 0;
            std::fill(std::begin(PairCounts), std::end(PairCounts), 0);
            if (RanPastEnd()) break;
        }
        for (std::uint8_t r = 0; r < 8 && !stop; ++r) {
            stop = t == 0 && r == 0 && Peek() >> 63 && Broken({.Rule = 3});
            if (!stop) stop = ReadRow(t, r, newTables && r == 0);
        }
        if (stop) break;
        if (++TilesInLanes == 4) AddLanes();
        if (t + 1 == n) {
            if (EndSegment(t)) break;
            if ((Pos & 7) != 0 && (Peek() >> (64 - (8 - (Pos & 7)))) != 0 && Broken({.Rule = 7})) break;
        }
    }
    if (Facts.Break.Rule == 0 && Pos > LimitBits) Facts.Break = TRuleBreak{.Rule = 8};
    SetLength(Facts, Pos, LimitBits);
    return Facts;
}

}  // namespace

TStreamFacts CheckStream(std::span<const std::uint8_t> data, std::uint32_t minTiles, TReadDepth depth,
                         TStreamRows* rows) {
    const auto size =
        static_cast<std::uint32_t>(std::min<std::size_t>(data.size(), PackedFormat::ReadWindowBytes));
    if (depth == TReadDepth::UntilBroken) {
        TStreamFacts facts;
        if (BreaksFirstRules(data.data(), size, minTiles, facts)) return facts;
    }
    return TStreamReader(data.data(), size, minTiles, depth, rows).Read();
}

TBytes PlanarTiles(const TStreamRows& rows, std::uint32_t tileCount) {
    TBytes planar(PackedFormat::TileBytes * tileCount);
    for (std::uint32_t t = 0; t < tileCount; ++t) {
        TPixelTile pixels;
        for (std::uint32_t r = 0; r < 8; ++r) {
            const TRowBits row = rows[8 * t + r];
            for (std::uint32_t x = 0; x < 8; ++x)
                pixels[8 * r + x] = static_cast<std::uint8_t>((row >> (14 - 2 * x)) & 3);
        }
        PixelsToPlanes(pixels, std::span<std::uint8_t, PackedFormat::TileBytes>(
                                   planar.data() + PackedFormat::TileBytes * t, PackedFormat::TileBytes));
    }
    return planar;
}
