#include <cstring>

#include "TCODEC.h"

namespace {

void Exchange(TSuccEntry& a, TSuccEntry& b) {
    const TSuccEntry kept = a;
    a = b;
    b = kept;
}

using PackedFormat::SlotCodes;
using TPixelCode = PackedFormat::TCode;

// Slots 0 to count - 1 of colour c take the pixel codes of a colour with count successors.
void SetCodes(TSuccEntry (&succ)[4][4], std::uint8_t c, std::uint8_t count) {
    for (std::uint8_t slot = 0; slot < count; ++slot) {
        succ[slot][c].Code = SlotCodes[count][slot].Code;
        succ[slot][c].CodeLen = SlotCodes[count][slot].Len;
    }
}

// Eight pixels against eight, as two words: a call of the library's memcmp would cost more than
// the comparison.
bool SameRow(const std::uint8_t* a, const std::uint8_t* b) {
    std::uint64_t wordA;
    std::uint64_t wordB;
    std::memcpy(&wordA, a, 8);
    std::memcpy(&wordB, b, 8);
    return wordA == wordB;
}

}  // namespace

// Counting and writing share every step, so a segment's cost is by construction the number of
// bits that the same call writes with emit set. The planner calls this tens of thousands of times
// with emit off: it allocates nothing and touches the bit writer only when emitting.
std::int32_t TCODEC::CodeSegment(std::int32_t firstTile, std::int32_t tileCount, bool emit) {
    // Each segment stands alone: a previous row that no real row can equal, so its first row is
    // always sent in full whatever came before.
    std::memset(PrevRow, 0xFF, sizeof PrevRow);
    return CodeSegmentAfter(firstTile, tileCount, emit);
}

std::int32_t TCODEC::CodeSegmentAfter(std::int32_t firstTile, std::int32_t tileCount, bool emit) {
    std::int32_t bits = 0;
    const auto put = [&](std::uint32_t value, std::uint8_t n) {
        bits += n;
        if (emit) WriteBits(value, n);
    };

    // Each segment has tables of its own.
    ResetTables();

    // Every row counts, repeated or not; only neighbours within a row are pairs. Each column pair
    // has counters of its own, so that the long runs of one colour in real tiles do not make every
    // count wait for the one before.
    const std::int32_t endTile = firstTile + tileCount;
    std::uint16_t pairs[7][4][4] = {};  // [column][colour][colour to its right]
    for (std::int32_t t = firstTile; t < endTile; ++t) {
        const std::uint8_t* pixel = Pixels[t].data();
        for (int r = 0; r < 8; ++r, pixel += 8) {
            for (int x = 0; x < 7; ++x) pairs[x][pixel[x]][pixel[x + 1]] += 1;
        }
    }
    for (std::uint8_t c = 0; c < 4; ++c) {
        for (std::uint8_t k = 0; k < 4; ++k) {
            std::uint16_t freq = 0;
            for (int x = 0; x < 7; ++x) freq = static_cast<std::uint16_t>(freq + pairs[x][c][k]);
            Succ[k][c].Freq = freq;
        }
    }

    for (std::uint8_t c = 0; c < 4; ++c) {
        Succ[c][c].Freq = 0;  // a colour that stays costs a single 1 bit and needs no slot
        std::uint8_t count = 0;
        for (std::uint8_t k = 0; k < 4; ++k) count += Succ[k][c].Freq != 0;
        SuccCount[c] = count;

        // After the reset slot k holds colour k, so the slots are still in ascending colour order.
        if (count == 1) {
            std::uint8_t successor = 0;
            while (Succ[successor][c].Freq == 0) ++successor;
            Exchange(Succ[0][c], Succ[successor][c]);
        } else if (count == 2) {
            // Successors in slots 0 and 1 ascending; the one other colour that never follows c
            // goes to slot 2, where the header's order bit compares against it.
            TSuccEntry successors[2];
            TSuccEntry others[2];
            std::uint8_t s = 0;
            std::uint8_t o = 0;
            for (std::uint8_t k = 0; k < 4; ++k) {
                if (k == c) continue;
                if (Succ[k][c].Freq != 0)
                    successors[s++] = Succ[k][c];
                else
                    others[o++] = Succ[k][c];
            }
            const TSuccEntry self = Succ[c][c];
            Succ[0][c] = successors[0];
            Succ[1][c] = successors[1];
            Succ[2][c] = others[0];
            Succ[3][c] = self;
        } else if (count == 3) {
            // The most frequent successor takes the two-bit code; on equal counts the lowest colour.
            std::uint8_t winner = 0;
            std::uint16_t best = 0;
            for (std::uint8_t k = 0; k < 4; ++k) {
                if (Succ[k][c].Freq > best) {
                    best = Succ[k][c].Freq;
                    winner = k;
                }
            }
            Exchange(Succ[0][c], Succ[winner][c]);
            std::uint8_t self = 0;
            while (Succ[self][c].Color != c) ++self;
            Exchange(Succ[self][c], Succ[3][c]);
            if (Succ[1][c].Color > Succ[2][c].Color) Exchange(Succ[1][c], Succ[2][c]);
        }
        SetCodes(Succ, c, count);
    }

    put(0, 1);  // table flag: new tables follow
    for (int c = 3; c >= 0; --c) {
        const std::uint8_t count = SuccCount[c];
        put(count, PackedFormat::SuccessorCountBits);
        if (count >= 1) {
            const PackedFormat::TCode slot0 = PackedFormat::Slot0Codes[c][Succ[0][c].Color];
            put(slot0.Code, slot0.Len);
        }
        if (count == 2) put(Succ[1][c].Color > Succ[2][c].Color ? 1 : 0, 1);
    }

    // What a pixel costs after the current colour: a 1 when it stays, its slot's code when it
    // changes. A colour without successors is never followed by another within this segment, so
    // the rest of its row is that colour and costs nothing. The code of a change is that of the
    // first slot, from slot 0 up, that names the new colour.
    TPixelCode pixelCode[4][4] = {};
    for (std::uint8_t c = 0; c < 4; ++c) {
        pixelCode[c][c] = SuccCount[c] == 0 ? TPixelCode{0, 0} : PackedFormat::StayCode;
        for (int k = SuccCount[c] - 1; k >= 0; --k)
            pixelCode[c][Succ[k][c].Color] = {Succ[k][c].Code, Succ[k][c].CodeLen};
    }

    for (std::int32_t t = firstTile; t < endTile; ++t) {
        if (t != firstTile) put(1, 1);  // table flag: keep the tables
        const std::uint8_t* row = Pixels[t].data();
        for (int r = 0; r < 8; ++r, row += 8) {
            if (SameRow(row, PrevRow)) {
                put(1, 1);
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
            put(rowCode, static_cast<std::uint8_t>(rowLen));
            // Every pixel of the row is now the colour that it was coded as.
            std::memcpy(PrevRow, row, 8);
        }
    }
    return bits;
}
