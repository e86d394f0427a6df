#include "SegmentCoder.h"

#include <cstring>

namespace {

using PackedFormat::SlotCodes;
using TPixelCode = PackedFormat::TCode;

void Exchange(TSuccEntry& a, TSuccEntry& b) {
    const TSuccEntry kept = a;
    a = b;
    b = kept;
}

// Every bit the segment sends goes through here: counted always, written only when emitting. The
// planner's pricing calls the coder with emit off, so it allocates nothing and touches the bit
// writer only when emitting.
struct TBitSink {
    TCODEC& Codec;
    bool Emit;
    std::int32_t Bits = 0;

    void Put(std::uint32_t value, std::uint8_t n) {
        Bits += n;
        if (Emit) Codec.WriteBits(value, n);
    }
};

// Every row counts, repeated or not; only neighbours within a row are pairs. Each column pair has
// counters of its own, so that the long runs of one colour in real tiles do not make every count
// wait for the one before. Succ[k][c].Freq := how often colour k follows colour c.
void CountSuccessors(TCODEC& codec, std::int32_t firstTile, std::int32_t endTile) {
    std::uint16_t pairs[7][4][4] = {};  // [column][colour][colour to its right]
    for (std::int32_t t = firstTile; t < endTile; ++t) {
        const std::uint8_t* pixel = codec.Pixels[t].data();
        for (int r = 0; r < 8; ++r, pixel += 8) {
            for (int x = 0; x < 7; ++x) pairs[x][pixel[x]][pixel[x + 1]] += 1;
        }
    }
    for (std::uint8_t c = 0; c < 4; ++c) {
        for (std::uint8_t k = 0; k < 4; ++k) {
            std::uint16_t freq = 0;
            for (int x = 0; x < 7; ++x) freq = static_cast<std::uint16_t>(freq + pairs[x][c][k]);
            codec.Succ[k][c].Freq = freq;
        }
    }
}

// Colour c's successors into its slots, as the header will name them, and their pixel codes.
// After ResetTables slot k holds colour k, so the slots start in ascending colour order.
void OrderSlots(TCODEC& codec, std::uint8_t c) {
    auto& succ = codec.Succ;
    succ[c][c].Freq = 0;  // a colour that stays costs a single 1 bit and needs no slot
    std::uint8_t count = 0;
    for (std::uint8_t k = 0; k < 4; ++k) count += succ[k][c].Freq != 0;
    codec.SuccCount[c] = count;

    if (count == 1) {
        std::uint8_t successor = 0;
        while (succ[successor][c].Freq == 0) ++successor;
        Exchange(succ[0][c], succ[successor][c]);
    } else if (count == 2) {
        // Successors in slots 0 and 1 ascending; the one other colour that never follows c goes
        // to slot 2, where the header's order bit compares against it.
        TSuccEntry successors[2];
        TSuccEntry others[2];
        std::uint8_t s = 0;
        std::uint8_t o = 0;
        for (std::uint8_t k = 0; k < 4; ++k) {
            if (k == c) continue;
            if (succ[k][c].Freq != 0)
                successors[s++] = succ[k][c];
            else
                others[o++] = succ[k][c];
        }
        const TSuccEntry self = succ[c][c];
        succ[0][c] = successors[0];
        succ[1][c] = successors[1];
        succ[2][c] = others[0];
        succ[3][c] = self;
    } else if (count == 3) {
        // The most frequent successor takes the two-bit code; on equal counts the lowest colour.
        std::uint8_t winner = 0;
        std::uint16_t best = 0;
        for (std::uint8_t k = 0; k < 4; ++k) {
            if (succ[k][c].Freq > best) {
                best = succ[k][c].Freq;
                winner = k;
            }
        }
        Exchange(succ[0][c], succ[winner][c]);
        std::uint8_t self = 0;
        while (succ[self][c].Color != c) ++self;
        Exchange(succ[self][c], succ[3][c]);
        if (succ[1][c].Color > succ[2][c].Color) Exchange(succ[1][c], succ[2][c]);
    }
    for (std::uint8_t slot = 0; slot < count; ++slot) {
        succ[slot][c].Code = SlotCodes[count][slot].Code;
        succ[slot][c].CodeLen = SlotCodes[count][slot].Len;
    }
}

void PutHeader(const TCODEC& codec, TBitSink& out) {
    out.Put(0, 1);  // table flag: new tables follow
    for (int c = 3; c >= 0; --c) {
        const std::uint8_t count = codec.SuccCount[c];
        out.Put(count, PackedFormat::SuccessorCountBits);
        if (count >= 1) {
            const PackedFormat::TCode slot0 = PackedFormat::Slot0Codes[c][codec.Succ[0][c].Color];
            out.Put(slot0.Code, slot0.Len);
        }
        if (count == 2) out.Put(codec.Succ[1][c].Color > codec.Succ[2][c].Color ? 1 : 0, 1);
    }
}

// What a pixel costs after the current colour: a 1 when it stays, its slot's code when it changes.
// A colour without successors is never followed by another within the segment, so the rest of its
// row is that colour and costs nothing. The code of a change is that of the first slot, from slot 0
// up, that names the new colour.
void SetPixelCodes(const TCODEC& codec, TPixelCode (&pixelCode)[4][4]) {
    for (std::uint8_t c = 0; c < 4; ++c) {
        const std::uint8_t count = codec.SuccCount[c];
        pixelCode[c][c] = count == 0 ? TPixelCode{0, 0} : PackedFormat::StayCode;
        for (int k = count - 1; k >= 0; --k)
            pixelCode[c][codec.Succ[k][c].Color] = {codec.Succ[k][c].Code, codec.Succ[k][c].CodeLen};
    }
}

}  // namespace

std::int32_t CodeSegment(TCODEC& codec, std::int32_t firstTile, std::int32_t tileCount, bool emit) {
    // A previous row that no real row can equal, so that the first row is always sent in full.
    std::memset(codec.PrevRow, 0xFF, sizeof codec.PrevRow);
    return CodeSegmentAfter(codec, firstTile, tileCount, emit);
}

std::int32_t CodeSegmentAfter(TCODEC& codec, std::int32_t firstTile, std::int32_t tileCount, bool emit) {
    TBitSink out{codec, emit};
    const std::int32_t endTile = firstTile + tileCount;

    // Each segment has tables of its own.
    codec.ResetTables();
    CountSuccessors(codec, firstTile, endTile);
    for (std::uint8_t c = 0; c < 4; ++c) OrderSlots(codec, c);
    PutHeader(codec, out);
    TPixelCode pixelCode[4][4] = {};
    SetPixelCodes(codec, pixelCode);

    for (std::int32_t t = firstTile; t < endTile; ++t) {
        if (t != firstTile) out.Put(1, 1);  // table flag: keep the tables
        const std::uint8_t* row = codec.Pixels[t].data();
        for (int r = 0; r < 8; ++r, row += 8) {
            if (RowWord(row) == RowWord(codec.PrevRow)) {
                out.Put(1, 1);
                continue;
            }
            // A coded row, its flag 0 included, takes at most 24 bits: gathered, then sent at once.
            std::uint8_t current = row[0];
            std::uint32_t rowCode = current;
            std::uint32_t rowLen = 1 + PackedFormat::ColorBits;
            for (int x = 1; x < 8; ++x) {
                const TPixelCode code = pixelCode[current][row[x]];
                rowCode = rowCode << code.Len | code.Code;
                rowLen += code.Len;
                current = row[x];
            }
            out.Put(rowCode, static_cast<std::uint8_t>(rowLen));
            // Every pixel of the row is now the colour that it was coded as.
            std::memcpy(codec.PrevRow, row, 8);
        }
    }
    return out.Bits;
}
