#include "SegmentPricer.h"

#include <algorithm>
#include <bit>

namespace {

using namespace PackedFormat;

// A colour entry's bits, by colour and its set of successors: the count, then with one or two
// successors the slot-0 code of the lowest, and with two the order bit. With three, the slot-0
// code names the most frequent, which the set does not tell.
struct THeaderBits {
    std::uint8_t Bits[4][16];
    std::uint8_t Count[16];  // the number of successors in a set
};

constexpr THeaderBits MakeHeaderBits() {
    THeaderBits header{};
    for (std::uint32_t a = 0; a < 4; ++a) {
        for (std::uint32_t set = 0; set < 16; ++set) {
            const std::uint32_t successors = set & ~(1u << a);
            const auto count = static_cast<std::uint32_t>(std::popcount(successors));
            std::uint32_t bits = SuccessorCountBits;
            if (count == 1 || count == 2) bits += Slot0Codes[a][std::countr_zero(successors)].Len;
            if (count == 2) bits += 1;
            header.Bits[a][set] = static_cast<std::uint8_t>(bits);
        }
    }
    for (std::uint32_t set = 0; set < 16; ++set)
        header.Count[set] = static_cast<std::uint8_t>(std::popcount(set));
    return header;
}

constexpr THeaderBits HeaderBits = MakeHeaderBits();

// The pixel codes as the pricer's masks can hold them: a pixel that keeps its colour costs 0 or 1
// bits, a change after a colour of n successors the same number of bits from every slot (below 4,
// as two masks) except that with three the slot-0 code is one bit shorter, and the slot-0 code in
// the header takes one length for the lowest other colour and another for the rest.
constexpr std::uint32_t ChangeBits(std::uint32_t count) {
    return count == 0 ? 0 : SlotCodes[count][count - 1].Len;
}
static_assert(StayCode.Len == 1);
static_assert(SlotCodes[1][0].Len == ChangeBits(1) && SlotCodes[2][0].Len == ChangeBits(2) &&
              SlotCodes[3][1].Len == ChangeBits(3) && ChangeBits(3) < 4);
constexpr std::uint32_t TopSaving = ChangeBits(3) - SlotCodes[3][0].Len;
static_assert(TopSaving == 1);
constexpr std::uint32_t LowestSlot0Bits = Slot0CodeByRank[0].Len;
constexpr std::uint32_t OtherSlot0Extra = Slot0CodeByRank[1].Len - LowestSlot0Bits;
static_assert(Slot0CodeByRank[2].Len == Slot0CodeByRank[1].Len);

// The index 0-2 of colour b among the other colours of a.
constexpr std::uint32_t OtherIndex(std::uint32_t a, std::uint32_t b) { return b < a ? b : b - 1; }

}  // namespace

TSegmentPricer::TSegmentPricer(const TPixelTile* pixels, std::uint32_t tileCount)
    : Prefixes(tileCount + 1), FirstRows(tileCount) {
    TPrefix running{};
    Prefixes[0] = running;
    const std::uint8_t* previousRow = nullptr;
    for (std::uint32_t t = 0; t < tileCount; ++t) {
        running.Followed = 0;
        for (int r = 0; r < 8; ++r) {
            const std::uint8_t* row = pixels[t].data() + 8 * r;
            const bool repeats = previousRow && RowWord(row) == RowWord(previousRow);
            TPairCounts rowPairs{};
            for (int x = 0; x < 7; ++x) {
                const std::uint32_t a = row[x];
                const std::uint32_t b = row[x + 1];
                running.Followed = static_cast<std::uint16_t>(running.Followed | 1u << (4 * a + b));
                if (a == b) {
                    ++rowPairs.Stays[a];
                } else {
                    ++rowPairs.ToOther[OtherIndex(a, b)][a];
                    ++rowPairs.Changes[a];
                }
            }
            AddPairs(running.All, rowPairs);
            if (!repeats) {
                AddPairs(running.Coded, rowPairs);
                running.CodedRows += 1;
            }
            if (r == 0) FirstRows[t] = {rowPairs, repeats};
            previousRow = row;
        }
        Prefixes[t + 1] = running;
    }
}

void TSegmentPricer::AddPairs(TPairCounts& counts, const TPairCounts& more) {
    for (int i = 0; i < 3; ++i) counts.ToOther[i] += more.ToOther[i];
    counts.Stays += more.Stays;
    counts.Changes += more.Changes;
}

void TSegmentPricer::SubtractPairs(TPairCounts& counts, const TPairCounts& fewer) {
    for (int i = 0; i < 3; ++i) counts.ToOther[i] -= fewer.ToOther[i];
    counts.Stays -= fewer.Stays;
    counts.Changes -= fewer.Changes;
}

void TSegmentPricer::CostsFrom(std::uint32_t first, std::uint32_t lastEnd, bool firstRowMayRepeat,
                               std::uint32_t* costs) const {
    const TPrefix& from = Prefixes[first];
    // The prefixes count a row as coded when it differs from the row before it in the whole run; a
    // segment's own first row has no row before it, unless it may repeat the tile before's last.
    // Taking such a row out of the start's counts puts it into every run from here.
    TPairCounts codedFrom = from.Coded;
    std::uint32_t codedRowsFrom = from.CodedRows;
    if (FirstRows[first].Repeats && !firstRowMayRepeat) {
        SubtractPairs(codedFrom, FirstRows[first].Pairs);
        codedRowsFrom -= 1;
    }

    // Per colour, what its successor set makes of its header entry and its pairs: bits of the entry,
    // and what a pair that keeps the colour and one that changes it cost (as masks, 1 and n bits
    // for n successors). With three successors the entry and one change in each row's pairs depend
    // on which successor is the most frequent, worked out at every end.
    std::uint32_t followed = 0;
    TLanes full{};
    TLanes headerBits{};
    TLanes staysCount{};    // all ones where a pair that keeps the colour costs a bit
    TLanes changesOnce{};   // all ones where a change costs an odd number of bits
    TLanes changesTwice{};  // all ones where a change costs two or three bits
    for (std::uint32_t end = first + 1; end <= lastEnd; ++end) {
        const TPrefix& to = Prefixes[end];
        if ((followed | to.Followed) != followed || end == first + 1) {
            followed |= to.Followed;
            for (std::uint32_t a = 0; a < 4; ++a) {
                const std::uint32_t successors = (followed >> (4 * a)) & 0xF & ~(1u << a);
                const std::uint32_t count = HeaderBits.Count[successors];
                full[a] = count == 3 ? ~0u : 0;
                headerBits[a] = count == 3 ? SuccessorCountBits : HeaderBits.Bits[a][successors];
                // Without successors the rest of a row after the colour is the colour, sent for nothing.
                staysCount[a] = count == 0 ? 0 : ~0u;
                changesOnce[a] = ChangeBits(count) & 1 ? ~0u : 0;
                changesTwice[a] = ChangeBits(count) & 2 ? ~0u : 0;
            }
        }

        // The most frequent of three successors takes the shorter code, one bit less; on
        // equal counts the lowest colour. Chosen without branches: on noise it changes often.
        const TLanes f0 = to.All.ToOther[0] - from.All.ToOther[0];
        const TLanes f1 = to.All.ToOther[1] - from.All.ToOther[1];
        const TLanes f2 = to.All.ToOther[2] - from.All.ToOther[2];
        const TLanes middleWins = GreaterMask(f1, f0);
        const TLanes highestWins = GreaterMask(f2, Select(middleWins, f1, f0));
        const TLanes codedTop = Select(highestWins, to.Coded.ToOther[2] - codedFrom.ToOther[2],
                                       Select(middleWins, to.Coded.ToOther[1] - codedFrom.ToOther[1],
                                              to.Coded.ToOther[0] - codedFrom.ToOther[0]));
        // The slot-0 code of the lowest other colour takes one length, of the others another.
        const TLanes lowest = {LowestSlot0Bits, LowestSlot0Bits, LowestSlot0Bits, LowestSlot0Bits};
        const TLanes extra = {OtherSlot0Extra, OtherSlot0Extra, OtherSlot0Extra, OtherSlot0Extra};
        const TLanes slot0Bits = lowest + ((middleWins | highestWins) & extra);
        const TLanes stays = to.Coded.Stays - codedFrom.Stays;
        const TLanes changes = to.Coded.Changes - codedFrom.Changes;
        const std::uint32_t bits =
            SumOfLanes(headerBits + ((slot0Bits - codedTop) & full) + (stays & staysCount) +
                       (changes & changesOnce) + ((changes + changes) & changesTwice));

        const std::uint32_t tiles = end - first;
        const std::uint32_t codedRows = to.CodedRows - codedRowsFrom;
        // A tile's table flag and eight row flags, and each coded row's first pixel.
        costs[end] = 9 * tiles + ColorBits * codedRows + bits;
    }
}
