// The writer of Compress: for each planned segment the bits that CodeSegment writes, from what the
// pricing already counted. Each segment's successor tables follow from its pair counts, which are
// differences of the pricer's sums at two tile boundaries, and a row is sent as a repeat exactly
// when it equals the row before it, which the pricer marked once for every row. The plain coder
// (reference/SegmentCoder.h) stays as the form that the tests and the fuzzers hold this one to,
// through the plain planner.
#include <bit>
#include <cstring>
#include <span>

#include "PackedFormat.h"
#include "TCODEC.h"
#include "WidePricer.h"

namespace {

using namespace PackedFormat;

// Bits gathered in a word and stored four bytes at a time, most significant bit first. A byte that
// the data has no room for is dropped and still counted, as TCODEC::StoreByte does.
class TWordWriter {
public:
    TWordWriter(std::span<std::uint8_t> data, std::uint32_t pos, std::uint64_t bits, std::uint32_t pending)
        : Data(data), Pos(pos), Bits(bits), Pending(pending) {}

    // value has no bits above the n-th; n is at most 32 - 7 with fewer than 8 bits pending before.
    void Put(std::uint32_t value, std::uint32_t n) {
        Bits = Bits << n | value;
        Pending += n;
        if (Pending >= 32) {
            Pending -= 32;
            Store(static_cast<std::uint32_t>(Bits >> Pending));
        }
    }

    std::uint32_t Position() const { return Pos; }
    std::uint32_t PendingBits() const { return Pending; }
    std::uint32_t PendingValue() const {
        return static_cast<std::uint32_t>(Bits) &
               static_cast<std::uint32_t>((std::uint64_t{1} << Pending) - 1);
    }

private:
    void Store(std::uint32_t word) {
        if (Pos + 4 <= Data.size()) {
            std::uint8_t* out = Data.data() + Pos;
            out[0] = static_cast<std::uint8_t>(word >> 24);
            out[1] = static_cast<std::uint8_t>(word >> 16);
            out[2] = static_cast<std::uint8_t>(word >> 8);
            out[3] = static_cast<std::uint8_t>(word);
        } else {
            for (int i = 0; i < 4; ++i)
                if (Pos + i < Data.size()) Data[Pos + i] = static_cast<std::uint8_t>(word >> (24 - 8 * i));
        }
        Pos += 4;
    }

    std::span<std::uint8_t> Data;
    std::uint32_t Pos;
    std::uint64_t Bits;
    std::uint32_t Pending;
};

// A segment's header, as CodeSegment builds its tables from the same counts, and the code of each
// pixel after its left neighbour, by pair 4 a + b.
void PutHeader(const std::uint16_t (&pairs)[16], TWordWriter& out, TCode (&pixelCode)[16]) {
    out.Put(0, 1);  // table flag: new tables follow
    for (int c = 3; c >= 0; --c) {
        std::uint32_t successors = 0;
        for (int k = 0; k < 4; ++k)
            successors |= static_cast<std::uint32_t>(k != c && pairs[4 * c + k] != 0) << k;
        const std::uint32_t count =
            0x4332322132212110ull >> (4 * successors) & 0xF;  // bits set in successors
        out.Put(count, SuccessorCountBits);
        pixelCode[5 * c] = count == 0 ? TCode{0, 0} : StayCode;
        if (count == 0) continue;
        const auto lowest = static_cast<std::uint32_t>(std::countr_zero(successors) & 3);
        std::uint32_t slot0 = lowest;
        if (count == 1) {
            pixelCode[4 * c + lowest] = SlotCodes[1][0];
        } else if (count == 2) {
            // Slot 1 holds the higher successor and slot 2 the one colour that is neither c nor a
            // successor; the order bit compares the two.
            const auto higher =
                static_cast<std::uint32_t>(std::countr_zero(successors & (successors - 1)) & 3);
            const auto other =
                static_cast<std::uint32_t>(std::countr_zero(0xFu & ~successors & ~(1u << c)) & 3);
            pixelCode[4 * c + lowest] = SlotCodes[2][0];
            pixelCode[4 * c + higher] = SlotCodes[2][1];
            const TCode code = Slot0Codes[c][slot0];
            out.Put(code.Code, code.Len);
            out.Put(higher > other ? 1 : 0, 1);
            continue;
        } else {
            // The most frequent successor takes slot 0, on equal counts the lowest colour; the other
            // two follow in ascending order.
            std::uint16_t best = 0;
            for (std::uint32_t k = 0; k < 4; ++k) {
                if (pairs[4 * c + k] > best && k != static_cast<std::uint32_t>(c)) {
                    best = pairs[4 * c + k];
                    slot0 = k;
                }
            }
            const std::uint32_t rest = successors & ~(1u << slot0);
            pixelCode[4 * c + slot0] = SlotCodes[3][0];
            pixelCode[4 * c + (std::countr_zero(rest) & 3)] = SlotCodes[3][1];
            pixelCode[4 * c + (std::countr_zero(rest & (rest - 1)) & 3)] = SlotCodes[3][2];
        }
        const TCode code = Slot0Codes[c][slot0];
        out.Put(code.Code, code.Len);
    }
}

}  // namespace

void TCODEC::WritePlannedSegments(const TWidePricer& pricer, bool laterSegmentsMayRepeat) {
    // Up to seven bits wait in the codec's writer (the tile count leaves none); they go first.
    TWordWriter out(PackedData, PackedPos, BitBuffer & ((1u << BitCount) - 1), BitCount);
    BitBuffer = 0;
    BitCount = 0;
    for (std::uint32_t first = 0; first < TileCount; first += SegLen[first]) {
        const std::uint32_t end = first + SegLen[first];
        std::uint16_t pairs[16];
        pricer.PairsOf(first, end, pairs);
        TCode pixelCode[16] = {};
        PutHeader(pairs, out, pixelCode);

        for (std::uint32_t t = first; t < end; ++t) {
            std::uint32_t repeated = pricer.RepeatedRowsOf(t);
            if (t == first) {
                // A segment's first row repeats nothing, unless it may repeat the tile before's last.
                if (!(laterSegmentsMayRepeat && first > 0)) repeated &= ~1u;
            } else {
                out.Put(1, 1);  // table flag: keep the tables
            }
            const std::uint8_t* row = Pixels[t].data();
            for (int r = 0; r < 8; ++r, row += 8) {
                if (repeated >> r & 1) {
                    out.Put(1, 1);
                    continue;
                }
                // The row flag 0, the first pixel and a code for each pixel after it: at most 24 bits.
                std::uint32_t rowCode = row[0];
                std::uint32_t rowLen = 1 + ColorBits;
                for (int x = 1; x < 8; ++x) {
                    const TCode code = pixelCode[4 * row[x - 1] + row[x]];
                    rowCode = rowCode << code.Len | code.Code;
                    rowLen += code.Len;
                }
                out.Put(rowCode, rowLen);
            }
        }
    }
    PackedPos = out.Position();
    WriteBits(out.PendingValue(), static_cast<std::uint8_t>(out.PendingBits()));
    FlushBits();
    // The row that CodeSegment leaves: the last row coded or repeated.
    if (TileCount > 0) std::memcpy(PrevRow, Pixels[TileCount - 1].data() + 56, sizeof PrevRow);
}
