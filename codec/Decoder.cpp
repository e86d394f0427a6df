#include <bit>
#include <cstring>
#include <span>

#include "HeaderTables.h"
#include "PackedFormat.h"
#include "TCODEC.h"

namespace {

using namespace PackedFormat;

// The codes leave no bits unnamed: the three bits ahead always begin with a whole pixel code, and
// the two ahead with a whole slot-0 code.
constexpr bool EveryBitsBeginACode() {
    for (std::uint32_t window = 0; window < (1u << MaxPixelCodeBits); ++window) {
        for (std::uint32_t count = 1; count < 4; ++count) {
            const auto named = [count](std::uint32_t code, std::uint32_t len) {
                return SlotOfPixelCode(count, code, len);
            };
            if (LeadingCode(window, MaxPixelCodeBits, named).Named == NoSlot) return false;
        }
        if (LeadingCode(window, MaxPixelCodeBits, RankOfSlot0Code).Named == NoSlot) return false;
    }
    return true;
}
static_assert(EveryBitsBeginACode());

using HeaderTables::HeaderEntries;
using HeaderTables::HeaderEntryBits;

// A header entry's steps (colour | length << 2) as the decoder takes them, colour << 3 | length, so
// that a step's colour is also where that colour's steps begin.
void SetSteps(std::uint8_t* steps, const HeaderTables::THeaderEntry& entry) {
    static_assert(sizeof entry.Steps == 8 && MaxPixelCodeBits == 3);
    std::uint64_t given;
    std::memcpy(&given, entry.Steps, 8);
    const std::uint64_t taken =
        (given & 0x0303030303030303ull) << MaxPixelCodeBits | (given >> 2 & 0x0707070707070707ull);
    std::memcpy(steps, &taken, 8);
}

// The big-endian number in the eight bytes from p on.
std::uint64_t LoadBigEndian(const std::uint8_t* p) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = value << 8 | p[i];
    return value;
}

// The stream's bits in a word, the next one in its top bit, loaded eight bytes at a time wherever
// eight lie within the data and a byte at a time near its end; a byte beyond the end reads as 0 and
// is never touched. Every bit of the word below the ones counted is 0 or the stream's own, so that
// loading a byte again over it changes nothing.
class TBitWindow {
public:
    explicit TBitWindow(std::span<const std::uint8_t> data) : Data(data) {}

    // Afterwards at least 56 bits wait.
    void Refill() {
        if (Next + 8 <= Data.size()) {
            Window |= LoadBigEndian(Data.data() + Next) >> Have;
            Next += (63 - Have) >> 3;
            Have |= 56;
            return;
        }
        while (Have <= 56) {
            const std::uint64_t byte = Next < Data.size() ? Data[Next] : 0;
            Window |= byte << (56 - Have);
            Next += 1;
            Have += 8;
        }
    }
    // The next n bits, 1 <= n <= 32, without taking them.
    std::uint32_t Peek(std::uint32_t n) const { return static_cast<std::uint32_t>(Window >> (64 - n)); }
    void Skip(std::uint32_t n) {
        Window <<= n;
        Have -= n;
    }
    std::uint32_t Take(std::uint32_t n) {
        const std::uint32_t bits = Peek(n);
        Skip(n);
        return bits;
    }
    std::uint64_t BitsTaken() const { return 8 * std::uint64_t{Next} - Have; }

private:
    std::span<const std::uint8_t> Data;
    std::uint64_t Window = 0;
    std::uint32_t Have = 0;
    std::size_t Next = 0;
};

// Pixel x of a row, in byte x of pixels from the lowest, into row[x].
void StoreRow(std::uint64_t pixels, std::uint8_t* row) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(row, &pixels, 8);
    } else {
        for (int x = 0; x < 8; ++x) row[x] = static_cast<std::uint8_t>(pixels >> (8 * x));
    }
}

}  // namespace

// The bits are taken from a word rather than a bit at a time, and each pixel code at once: the
// plain reader of pairs (reference/BitReader.h) would have fetched 2 x ceil(B / 16) bytes for the B bits
// taken, which is what PackedPos and BitCount tell at the end. Nothing is allocated.
TDecompressCounts TCODEC::Decompress(TBytes& packed, TBytes& raw) {
    RawData = raw;
    PackedData = packed;
    PackedPos = 0;
    TBitWindow in(PackedData);

    in.Refill();
    const auto n = static_cast<std::uint8_t>(in.Take(TileCountBits));
    TileCount = n;
    RawSize = PackedFormat::TileBytes * n;
    ResetTables();

    // The steps of the tables in force, colour c's from entry c << 3 on (see SetSteps); before
    // the first header no colour has successors.
    std::uint8_t step[4 << MaxPixelCodeBits];
    for (std::uint32_t c = 0; c < 4; ++c) SetSteps(step + (c << MaxPixelCodeBits), HeaderEntries[c][0]);

    // Two pixel codes at once, from the six bits ahead: the colours of the two pixels and the bits
    // both codes take, as second << 6 | first << 3 | length, so that the second colour is also
    // where its own entries begin. Made from the steps once a segment has coded enough rows to
    // repay the making, since the next header may come soon and makes the table again.
    constexpr std::uint32_t PairBits = 2 * MaxPixelCodeBits;
    constexpr std::uint32_t RowsBeforePairs = 32;
    std::uint16_t pairStep[4 << PairBits];
    bool havePairSteps = false;
    std::uint32_t rowsInSegment = 0;
    const auto setPairSteps = [&] {
        // For each colour and the first three bits of six, the first code's step; the second code
        // begins firstLen bits on, in the rest of those three bits and the top of the next three.
        for (std::uint32_t head = 0; head < (4u << MaxPixelCodeBits); ++head) {
            const std::uint8_t first = step[head];
            const std::uint32_t firstLen = first & 7u;
            const std::uint32_t kept = (head << firstLen) & 7u;
            const std::uint32_t shift = MaxPixelCodeBits - firstLen;
            const std::uint8_t* secondSteps = step + (first & ~7u);
            const std::uint32_t firstPart = (first & ~7u) | firstLen;
            std::uint16_t* entries = pairStep + (head << MaxPixelCodeBits);
            for (std::uint32_t low = 0; low < (1u << MaxPixelCodeBits); ++low) {
                const std::uint32_t second = secondSteps[kept | low >> shift];
                entries[low] = static_cast<std::uint16_t>(((second & ~7u) << MaxPixelCodeBits) + firstPart +
                                                          (second & 7u));
            }
        }
        havePairSteps = true;
    };

    for (std::uint32_t t = 0; t < n; ++t) {
        // A table flag and a header take at most 21 bits.
        in.Refill();
        if (in.Take(1) == 0) {
            HeadersRead += 1;
            havePairSteps = false;
            rowsInSegment = 0;
            for (int c = 3; c >= 0; --c) {
                const HeaderTables::THeaderEntry& entry = HeaderEntries[c][in.Peek(HeaderEntryBits)];
                in.Skip(entry.Len);
                SuccCount[c] = entry.Count;
                for (std::uint32_t slot = 0; slot < 3; ++slot) Succ[slot][c].Color = entry.Slots[slot];
                SetSteps(step + (c << MaxPixelCodeBits), entry);
            }
        }
        std::uint8_t* row = Pixels[t].data();
        for (int r = 0; r < 8; ++r, row += 8) {
            // A row takes at most 24 bits.
            in.Refill();
            if (in.Take(1) == 0) {
                // The row is gathered in a word, pixel x in byte x from the lowest, and stored once.
                std::uint32_t current = in.Take(ColorBits);
                std::uint64_t pixels = current;
                if (!havePairSteps && ++rowsInSegment > RowsBeforePairs) setPairSteps();
                int x = 1;
                if (havePairSteps) {
                    for (; x < 7; x += 2) {
                        const std::uint16_t next = pairStep[current << PairBits | in.Peek(PairBits)];
                        in.Skip(next & 7u);
                        current = next >> PairBits;
                        pixels |= std::uint64_t{next >> MaxPixelCodeBits & 3u} << (8 * x) |
                                  std::uint64_t{current} << (8 * x + 8);
                    }
                }
                for (; x < 8; ++x) {
                    const std::uint8_t next = step[current << MaxPixelCodeBits | in.Peek(MaxPixelCodeBits)];
                    in.Skip(next & 7u);
                    current = next >> MaxPixelCodeBits;
                    pixels |= std::uint64_t{current} << (8 * x);
                }
                StoreRow(pixels, row);
                std::memcpy(PrevRow, row, 8);
            } else {
                std::memcpy(row, PrevRow, 8);
            }
        }
    }

    const std::uint64_t bitsTaken = in.BitsTaken();
    PackedPos = static_cast<std::uint32_t>(2 * ((bitsTaken + 15) / 16));
    BitCount = static_cast<std::uint8_t>(8 * PackedPos - bitsTaken);

    RawPos = 0;
    for (std::uint32_t t = 0; t < n; ++t) {
        PixelsToPlanes(Pixels[t], std::span<std::uint8_t, 16>(RawData.subspan(RawPos, 16)));
        RawPos += PackedFormat::TileBytes;
    }
    return {PackedPos, RawSize};
}
