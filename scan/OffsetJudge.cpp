#include "OffsetJudge.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "HeaderTables.h"
#include "StepPick.h"
#include "StreamRules.h"

namespace {

using HeaderTables::HeaderEntries;
using HeaderTables::HeaderEntryBits;

constexpr std::uint64_t QuickMargin = QuickMarginBytes;
static_assert(PackedFormat::MaxPackedBytes(PackedFormat::MaxTiles) + 2 * sizeof(std::uint64_t) < QuickMargin);
static_assert(QuickMargin <= PackedFormat::ReadWindowBytes);

// Offsets judged together: their first rules at once, then the candidates among them read.
constexpr std::uint32_t BlockOffsets = 4096;

inline std::uint64_t ByteSwapped(std::uint64_t word) {
#if defined(__GNUC__)
    return __builtin_bswap64(word);
#else
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i, word >>= 8) swapped = swapped << 8 | (word & 0xFF);
    return swapped;
#endif
}

// The 64 bits from bit pos of data on, the first in the top bit; the caller keeps them in the data.
inline std::uint64_t BitsAt(const std::uint8_t* data, std::uint32_t pos) {
    std::uint64_t word;
    std::memcpy(&word, data + (pos >> 3), sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = ByteSwapped(word);
    return word << (pos & 7);
}

// The length of two header entries together, from the first ten bits of the first: the entries of
// colours 3 and 2, then those of colours 1 and 0.
constexpr std::uint32_t TwoEntryBits = 2 * HeaderEntryBits;
constexpr std::array<std::array<std::uint8_t, 1u << TwoEntryBits>, 2> MakeTwoEntryLens() {
    std::array<std::array<std::uint8_t, 1u << TwoEntryBits>, 2> lens{};
    for (std::uint32_t half = 0; half < 2; ++half) {
        const std::uint32_t first = 3 - 2 * half;
        for (std::uint32_t bits = 0; bits < (1u << TwoEntryBits); ++bits) {
            const std::uint32_t firstLen = HeaderEntries[first][bits >> HeaderEntryBits].Len;
            const std::uint32_t rest = (bits << firstLen) & ((1u << TwoEntryBits) - 1);
            lens[half][bits] =
                static_cast<std::uint8_t>(firstLen + HeaderEntries[first - 1][rest >> HeaderEntryBits].Len);
        }
    }
    return lens;
}
constexpr std::array<std::array<std::uint8_t, 1u << TwoEntryBits>, 2> TwoEntryLens = MakeTwoEntryLens();

// The first rule of rules 1-3 broken, by whether the tile count is too small, tile 0 keeps the
// tables and the first row repeats (bits 2, 1 and 0); 0 when all three are kept.
constexpr std::uint8_t FirstRuleOf[8] = {0, 3, 2, 2, 1, 1, 1, 1};

// A header entry as the quick reader keeps it: its steps as one word (see StepPick.h), and the
// pairs it declares.
struct TQuickEntry {
    std::uint64_t Steps = 0;
    std::uint8_t Len = 0;
    std::uint8_t Successors = 0;
};
constexpr std::array<std::array<TQuickEntry, 1u << HeaderEntryBits>, 4> MakeQuickEntries() {
    std::array<std::array<TQuickEntry, 1u << HeaderEntryBits>, 4> entries{};
    for (std::uint32_t c = 0; c < 4; ++c)
        for (std::uint32_t bits = 0; bits < (1u << HeaderEntryBits); ++bits) {
            const HeaderTables::THeaderEntry& entry = HeaderEntries[c][bits];
            TQuickEntry& quick = entries[c][bits];
            quick.Len = entry.Len;
            quick.Successors = entry.Successors;
            for (std::uint32_t next = 0; next < std::size(entry.Steps); ++next) {
                const std::uint64_t step = (entry.Steps[next] >> 2) | (entry.Steps[next] & 3u)
                                                                          << StepColorShift;
                quick.Steps |= step << (8 * next);
            }
        }
    return entries;
}
constexpr std::array<std::array<TQuickEntry, 1u << HeaderEntryBits>, 4> QuickEntries = MakeQuickEntries();

// The pairs c -> d of different colours that follow each other in a row, bit 4 c + d: those of
// pixels 0-4 from the row's top ten bits, those of pixels 4-7 from its low eight.
template <std::uint32_t Pixels>
constexpr std::array<std::uint16_t, 1u << (2 * Pixels)> MakeRowPairs() {
    std::array<std::uint16_t, 1u << (2 * Pixels)> pairs{};
    for (std::uint32_t bits = 0; bits < pairs.size(); ++bits)
        for (std::uint32_t x = 0; x + 1 < Pixels; ++x) {
            const std::uint32_t c = bits >> (2 * (Pixels - 1 - x)) & 3;
            const std::uint32_t d = bits >> (2 * (Pixels - 2 - x)) & 3;
            if (c != d) pairs[bits] = static_cast<std::uint16_t>(pairs[bits] | 1u << (4 * c + d));
        }
    return pairs;
}
constexpr std::array<std::uint16_t, 1024> PairsOfFirstFive = MakeRowPairs<5>();
constexpr std::array<std::uint16_t, 256> PairsOfLastFour = MakeRowPairs<4>();

// A row that no decoded row equals.
constexpr std::uint32_t NoRow = 0x10000;

// What ends the quick reading of a candidate, one bit each.
enum : std::uint32_t {
    RepeatsUndeclared = 1,  // a repeat brings a pair that the segment's header does not declare
    RowRepeatsCoded = 2,    // a coded row equals the row before it
    TilesEnd = 4,           // the next tile opens with a header, or the last tile was read
};

// The most steps a segment takes (each reads at least one row), and one more for the row before it.
constexpr std::uint32_t SegmentStepsRoom = 8 * PackedFormat::MaxTiles + 1;
// A kept row that a step coded, beside the repeats before it.
constexpr std::uint32_t KeptCoded = 1u << 16;

// One candidate being read, from the end of a header on.
struct TLane {
    const std::uint8_t* Data;  // the candidate's first byte
    std::uint32_t Index;       // in the block
    std::uint32_t Pos;         // bits read
    TStepTables Tables;
    std::uint32_t Declared;      // pairs, bit 4 c + d
    std::uint32_t SegmentPairs;  // that occurred so far
    std::uint32_t PrevRow;
    std::uint32_t PrevPairs;
    std::uint32_t RowsLeft;      // in the current tile, 1-8
    std::uint32_t TilesLeft;     // after the current one; wraps past the last
    std::uint32_t SegmentStart;  // 1 until the segment's first step
    std::uint8_t EntryBits[4];   // of the header, by colour
    // Rule 5's counts are worked out only at the end of a segment that keeps rule 4, from what each
    // step read: the repeats of the row before, and the row it coded, with KeptCoded. Step 0 stands
    // for the row before the segment.
    std::uint32_t Steps;
    std::uint16_t Repeats[SegmentStepsRoom];
    std::uint32_t KeptRows[SegmentStepsRoom];
};

void ReadHeader(TLane& lane) {
    std::uint64_t word = BitsAt(lane.Data, lane.Pos);
    lane.Declared = 0;
    for (int c = 3; c >= 0; --c) {
        const auto bits = static_cast<std::uint8_t>(word >> (64 - HeaderEntryBits));
        const TQuickEntry& entry = QuickEntries[c][bits];
        word <<= entry.Len;
        lane.Pos += entry.Len;
        lane.Tables.Of[c] = entry.Steps;
        lane.EntryBits[c] = bits;
        lane.Declared |= static_cast<std::uint32_t>(entry.Successors) << (4 * c);
    }
    lane.SegmentPairs = 0;
    lane.SegmentStart = 1;
    lane.KeptRows[0] = lane.PrevRow & 0xFFFF;
    lane.Steps = 1;
}

void Start(TLane& lane, const std::uint8_t* data, std::uint32_t index) {
    lane.Data = data;
    lane.Index = index;
    lane.Pos = PackedFormat::TileCountBits + 1;
    lane.PrevRow = NoRow;
    lane.PrevPairs = 0;
    lane.RowsLeft = 8;
    lane.TilesLeft = data[0] - 1u;
    ReadHeader(lane);
}

// How often each pair c -> d follows in four pixels of a row, same colours too, 4 bits at bit 4 (4 c + d).
constexpr std::array<std::uint64_t, 256> MakeQuarterCounts() {
    std::array<std::uint64_t, 256> counts{};
    for (std::uint32_t bits = 0; bits < counts.size(); ++bits)
        for (std::uint32_t x = 0; x < 3; ++x)
            counts[bits] += std::uint64_t{1} << (4 * ((bits >> (4 - 2 * x)) & 0xF));
    return counts;
}
constexpr std::array<std::uint64_t, 256> QuarterCounts = MakeQuarterCounts();

// The seven pairs of a row, counted as QuarterCounts counts them: at most 7 of one pair.
inline std::uint64_t PairCountsOf(std::uint32_t row) {
    return QuarterCounts[row >> 8 & 0xFF] + QuarterCounts[row & 0xFF] +
           (std::uint64_t{1} << (4 * (row >> 6 & 0xF)));
}

// Whether a colour with three successors has one in slot 0 that follows it less often than another.
bool BreaksRuleFive(const TLane& lane) {
    bool any = false;
    for (std::uint32_t c = 0; c < 4; ++c) any |= HeaderEntries[c][lane.EntryBits[c]].Count == 3;
    if (!any) return false;
    // Pair 4 c + d counted in 16-bit lane c of sums[d]: a segment has at most 2,040 rows of 7 pairs.
    constexpr std::uint64_t Lanes = 0x000F000F000F000Full;
    std::uint64_t sums[4] = {};
    const auto add = [&sums](std::uint64_t counts, std::uint64_t times) {
        for (std::uint32_t d = 0; d < 4; ++d) sums[d] += (counts >> (4 * d) & Lanes) * times;
    };
    std::uint64_t prev = PairCountsOf(lane.KeptRows[0]);
    for (std::uint32_t k = 1; k < lane.Steps; ++k) {
        add(prev, lane.Repeats[k]);
        const std::uint64_t coded = lane.KeptRows[k] >> 16;
        const std::uint64_t counts = PairCountsOf(lane.KeptRows[k]);
        add(counts, coded);
        prev = coded ? counts : prev;
    }
    const auto count = [&sums](std::uint32_t c, std::uint32_t d) { return sums[d] >> (16 * c) & 0xFFFF; };
    for (std::uint32_t c = 0; c < 4; ++c) {
        const HeaderTables::THeaderEntry& entry = HeaderEntries[c][lane.EntryBits[c]];
        if (entry.Count != 3) continue;
        const std::uint64_t slot0 = count(c, entry.Slots[0]);
        if (count(c, entry.Slots[1]) > slot0 || count(c, entry.Slots[2]) > slot0) return true;
    }
    return false;
}

// Candidates read side by side. Each pixel of one waits on the pixel before, so one alone leaves
// the processor idle; on this kind of machine three kept it busiest, and four were slower again.
constexpr std::uint32_t SideBySide = 3;

// Reads a run of repeated rows, possibly empty, and the coded row after it unless the run ends the
// tile, then at a tile's end the next tile's table flag, for Count candidates side by side: without
// a branch, and each step of one beside those of the others, so that the processor works on all at
// once. Gives for each what ends its reading, 0 when it goes on.
template <std::uint32_t Count>
inline void StepSideBySide(TLane* lanes, std::uint32_t* ends) {
    std::uint64_t word[Count], bits[Count], step[Count];
    std::uint32_t left[Count], repeats[Count], coded[Count], row[Count];
    for (std::uint32_t k = 0; k < Count; ++k) {
        word[k] = BitsAt(lanes[k].Data, lanes[k].Pos);
        left[k] = lanes[k].RowsLeft;
        // The run of repeats, cut where the tile's rows end by a 1 bit planted there.
        repeats[k] =
            static_cast<std::uint32_t>(std::countl_zero(~word[k] | std::uint64_t{1} << (63 - left[k])));
        coded[k] = repeats[k] != left[k];
        // The coded row: its flag, its first pixel, then seven steps, each a step table picked by
        // the colour of the step before. A colour without successors steps zero bits and keeps
        // itself. A marker bit below the row's bits is shifted up by the length of every code.
        bits[k] = word[k] << repeats[k];
        row[k] = static_cast<std::uint32_t>(bits[k] >> 61) & 3;
        step[k] = static_cast<std::uint64_t>(row[k]) << StepColorShift;
        bits[k] = bits[k] << (1 + PackedFormat::ColorBits) | 1;
    }
    for (int x = 0; x < 7; ++x)
        for (std::uint32_t k = 0; k < Count; ++k) {
            step[k] = StepsAfter(step[k], lanes[k].Tables) >> (bits[k] >> 58 & 0x38);
            bits[k] <<= step[k] & StepLenMask;
            row[k] = row[k] * 4 + (static_cast<std::uint8_t>(step[k]) >> StepColorShift);
        }
    for (std::uint32_t k = 0; k < Count; ++k) {
        TLane& lane = lanes[k];
        const std::uint32_t codedMask = 0u - coded[k];
        const auto used = 1 + PackedFormat::ColorBits + static_cast<std::uint32_t>(std::countr_zero(bits[k]));
        const std::uint32_t pairs = PairsOfFirstFive[row[k] >> 6] | PairsOfLastFour[row[k] & 0xFF];

        // Only the segment's first rows can repeat a row that its header does not cover; only its
        // very first row may equal the row before.
        const std::uint32_t start = lane.SegmentStart;
        const std::uint32_t brought = lane.PrevPairs & (0u - (start & (repeats[k] != 0)));
        const std::uint32_t undeclared = (brought & ~lane.Declared) != 0;
        const std::uint32_t same = coded[k] & (row[k] == lane.PrevRow) & ((start & (repeats[k] == 0)) ^ 1);

        const std::uint32_t consumed = repeats[k] + (used & codedMask);
        const std::uint32_t tileEnd = repeats[k] + coded[k] == left[k];
        const auto opensHeader = static_cast<std::uint32_t>(~(word[k] << consumed) >> 63);
        const std::uint32_t lastTile = lane.TilesLeft == 0;

        lane.SegmentPairs |= brought | (pairs & codedMask);
        lane.PrevRow = coded[k] ? row[k] : lane.PrevRow;
        lane.PrevPairs = coded[k] ? pairs : lane.PrevPairs;
        lane.Repeats[lane.Steps] = static_cast<std::uint16_t>(repeats[k]);
        lane.KeptRows[lane.Steps] = row[k] | (KeptCoded & codedMask);
        lane.Steps += 1;
        lane.Pos += consumed + tileEnd;
        lane.RowsLeft = left[k] - repeats[k] - coded[k] + 8 * tileEnd;
        lane.TilesLeft -= tileEnd;
        lane.SegmentStart = 0;
        ends[k] = undeclared * RepeatsUndeclared | same * RowRepeatsCoded |
                  (tileEnd & (opensHeader | lastTile)) * TilesEnd;
    }
}

// One step of one candidate alone.
inline std::uint32_t Step(TLane& lane) {
    std::uint32_t ends;
    StepSideBySide<1>(&lane, &ends);
    return ends;
}

class TBlockJudge {
public:
    TBlockJudge(std::span<const std::uint8_t> image, std::uint32_t minTiles)
        : Image(image), MinTiles(minTiles) {}

    // Judges the offsets first to first + count, all of them with QuickMargin bytes after them.
    void Judge(std::uint64_t first, std::uint32_t count, std::uint8_t* rules) {
        Rules = rules;
        Base = Image.data() + first;
        std::uint32_t candidates = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t word = BitsAt(Base + i, 0);
            const std::uint32_t few = (word >> 56) < MinTiles;
            const auto keepsTables = static_cast<std::uint32_t>(word >> 55 & 1);
            std::uint64_t rest = word << (PackedFormat::TileCountBits + 1);
            rest <<= TwoEntryLens[0][rest >> (64 - TwoEntryBits)];
            rest <<= TwoEntryLens[1][rest >> (64 - TwoEntryBits)];
            const std::uint8_t rule = FirstRuleOf[few << 2 | keepsTables << 1 | rest >> 63];
            rules[i] = rule;
            Candidates[candidates] = i;
            candidates += rule == 0;
        }
        ReadCandidates(candidates);
    }

private:
    void ReadCandidates(std::uint32_t count) {
        std::uint32_t next = 0;
        bool live[SideBySide] = {};
        const auto refill = [&](std::uint32_t k) {
            // A stream of no tiles has no segment: CheckStream judges it, as it judges the ends.
            while (next < count && Base[Candidates[next]] == 0) FullCheck(Candidates[next++]);
            live[k] = next < count;
            if (live[k]) {
                Start(Lanes[k], Base + Candidates[next], Candidates[next]);
                ++next;
            }
        };
        for (std::uint32_t k = 0; k < SideBySide; ++k) refill(k);
        while (std::all_of(live, live + SideBySide, [](bool l) { return l; })) {
            std::uint32_t ends[SideBySide];
            StepSideBySide<SideBySide>(Lanes, ends);
            std::uint32_t any = 0;
            for (const std::uint32_t e : ends) any |= e;
            if (any == 0) [[likely]]
                continue;
            for (std::uint32_t k = 0; k < SideBySide; ++k)
                if (ends[k] != 0 && Settles(Lanes[k], ends[k])) refill(k);
        }
        // The last candidates of the block, each alone.
        for (std::uint32_t k = 0; k < SideBySide; ++k) {
            if (!live[k]) continue;
            for (;;)
                if (const std::uint32_t ends = Step(Lanes[k]); ends != 0 && Settles(Lanes[k], ends)) break;
        }
    }

    // Judges the candidate by what ended the step, or reads the next segment's header; false when
    // the reading goes on. Rule 7 and the rules of the last segment are CheckStream's to judge.
    [[gnu::noinline]] bool Settles(TLane& lane, std::uint32_t ends) {
        std::uint8_t& rule = Rules[lane.Index];
        if (ends & RepeatsUndeclared)
            rule = 4;
        else if (ends & RowRepeatsCoded)
            rule = 6;
        else if (lane.TilesLeft == ~0u)
            FullCheck(lane.Index);
        else if (lane.SegmentPairs != lane.Declared)
            rule = 4;
        else if (BreaksRuleFive(lane))
            rule = 5;
        else {
            ReadHeader(lane);
            return false;
        }
        return true;
    }

    [[gnu::noinline]] void FullCheck(std::uint32_t index) {
        const std::size_t at = static_cast<std::size_t>(Base + index - Image.data());
        Rules[index] = CheckStream(Image.subspan(at), MinTiles, TReadDepth::UntilBroken).Break.Rule;
    }

    std::span<const std::uint8_t> Image;
    std::uint32_t MinTiles;
    const std::uint8_t* Base = nullptr;
    std::uint8_t* Rules = nullptr;
    std::array<std::uint32_t, BlockOffsets> Candidates;
    TLane Lanes[SideBySide] = {};
};

}  // namespace

void JudgeOffsets(std::span<const std::uint8_t> image, std::uint64_t from, std::uint64_t to,
                  std::uint32_t minTiles, std::span<std::uint8_t> rules) {
    const std::uint64_t quickEnd =
        image.size() < QuickMargin ? from : std::clamp<std::uint64_t>(image.size() - QuickMargin, from, to);
    TBlockJudge judge(image, minTiles);
    for (std::uint64_t x = from; x < quickEnd; x += BlockOffsets) {
        const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(BlockOffsets, quickEnd - x));
        judge.Judge(x, count, rules.data() + (x - from));
    }
    for (std::uint64_t x = quickEnd; x < to; ++x)
        rules[x - from] = CheckStream(image.subspan(x), minTiles, TReadDepth::UntilBroken).Break.Rule;
}
