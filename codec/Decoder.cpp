#include <array>
#include <bit>
#include <cstring>
#include <span>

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

// The members of a colour set, ascending, from element 0 on; the elements after them 0.
constexpr std::array<std::uint8_t, 4> MembersOf(std::uint32_t colorSet) {
    std::array<std::uint8_t, 4> members{};
    std::size_t next = 0;
    for (std::uint8_t c = 0; c < 4; ++c)
        if (colorSet & (1u << c)) members[next++] = c;
    return members;
}

// Of the two colours that are neither c nor the colour of slot 0, the lower and the higher, by c
// and the rank among the other colours of c that the slot-0 code named.
struct TRestColors {
    std::uint8_t Lower[4][3];
    std::uint8_t Higher[4][3];
};
constexpr TRestColors MakeRestColors() {
    TRestColors rest{};
    for (std::uint32_t c = 0; c < 4; ++c) {
        for (std::uint32_t rank = 0; rank < 3; ++rank) {
            const auto members = MembersOf(0xFu & ~(1u << c) & ~(1u << OtherColors[c][rank]));
            rest.Lower[c][rank] = members[0];
            rest.Higher[c][rank] = members[1];
        }
    }
    return rest;
}
constexpr TRestColors RestColors = MakeRestColors();

// The pixel code at the head of three bits, by the successor count of the current colour: the
// slot it names (StaySlot to keep the colour) and its length; with no successors, no code at all.
struct TPixelCodes {
    TLeadingCode Code[4][1u << MaxPixelCodeBits];
};
constexpr TPixelCodes MakePixelCodes() {
    TPixelCodes codes{};
    for (std::uint32_t count = 1; count < 4; ++count)
        for (std::uint32_t window = 0; window < (1u << MaxPixelCodeBits); ++window)
            codes.Code[count][window] = LeadingCode(
                window, MaxPixelCodeBits,
                [count](std::uint32_t code, std::uint32_t len) { return SlotOfPixelCode(count, code, len); });
    return codes;
}
constexpr TPixelCodes PixelCodes = MakePixelCodes();

// A colour's header entry, by colour and the five bits ahead, which always hold the whole entry:
// its length, its successors by slot and its steps, the colour that follows it on the three bits
// ahead and the bits that colour's code takes, as colour << 3 | length.
inline constexpr std::uint32_t EntryBits = 5;
struct THeaderEntry {
    std::uint8_t Len;
    std::uint8_t Count;
    std::uint8_t Colors[3];
    std::uint8_t Steps[1u << MaxPixelCodeBits];
};
struct THeaderEntries {
    THeaderEntry Entry[4][1u << EntryBits];
};
constexpr THeaderEntries MakeHeaderEntries() {
    THeaderEntries entries{};
    for (std::uint32_t c = 0; c < 4; ++c) {
        for (std::uint32_t bits = 0; bits < (1u << EntryBits); ++bits) {
            THeaderEntry& entry = entries.Entry[c][bits];
            const auto bitAt = [bits](std::uint32_t i) { return bits >> (EntryBits - 1 - i) & 1; };
            entry.Count = static_cast<std::uint8_t>(bits >> (EntryBits - SuccessorCountBits));
            entry.Len = SuccessorCountBits;
            if (entry.Count != 0) {
                const TLeadingCode slot0 =
                    LeadingCode(bits >> (EntryBits - SuccessorCountBits - 2) & 3, 2, RankOfSlot0Code);
                entry.Len = static_cast<std::uint8_t>(entry.Len + slot0.Len);
                entry.Colors[0] = OtherColors[c][slot0.Named];
                const std::uint8_t lower = RestColors.Lower[c][slot0.Named];
                const std::uint8_t higher = RestColors.Higher[c][slot0.Named];
                entry.Colors[1] = lower;
                entry.Colors[2] = higher;
                if (entry.Count == 2) {
                    entry.Colors[1] = bitAt(entry.Len) == 0 ? lower : higher;
                    entry.Len += 1;
                }
            }
            for (std::uint32_t window = 0; window < (1u << MaxPixelCodeBits); ++window) {
                const TLeadingCode code = PixelCodes.Code[entry.Count][window];
                const std::uint32_t next =
                    entry.Count == 0 || code.Named == StaySlot ? c : entry.Colors[code.Named];
                entry.Steps[window] = static_cast<std::uint8_t>(next << MaxPixelCodeBits | code.Len);
            }
        }
    }
    return entries;
}
constexpr THeaderEntries HeaderEntries = MakeHeaderEntries();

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

TBytes ColorsOf(std::uint8_t colorSet) {
    const auto members = MembersOf(colorSet);
    return TBytes(members.begin(), members.end());
}

void TCODEC::ReadSlot0(std::uint8_t c) {
    std::uint32_t code = 0;
    std::uint8_t rank = NoSlot;
    for (std::uint32_t len = 1; rank == NoSlot && len <= MaxPixelCodeBits; ++len) {
        code = code << 1 | ReadBits(1);
        rank = RankOfSlot0Code(code, len);
    }
    Succ[0][c].Color = OtherColors[c][rank];
}

// The bits are taken from a word rather than a bit at a time, and each pixel code at once: the
// reader of pairs that ReadBits is would have fetched 2 x ceil(B / 16) bytes for the B bits taken,
// which is what PackedPos and BitCount tell at the end. Nothing is allocated.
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

    // The steps of the tables in force, colour c's from entry c << 3 on (see THeaderEntry); before
    // the first header no colour has successors.
    std::uint8_t step[4 << MaxPixelCodeBits];
    for (std::uint32_t c = 0; c < 4; ++c)
        std::memcpy(step + (c << MaxPixelCodeBits), HeaderEntries.Entry[c][0].Steps, 1u << MaxPixelCodeBits);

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
                const THeaderEntry& entry = HeaderEntries.Entry[c][in.Peek(EntryBits)];
                in.Skip(entry.Len);
                SuccCount[c] = entry.Count;
                for (std::uint32_t slot = 0; slot < 3; ++slot) Succ[slot][c].Color = entry.Colors[slot];
                std::memcpy(step + (c << MaxPixelCodeBits), entry.Steps, 1u << MaxPixelCodeBits);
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
