#include "PackedFormat.h"
#include "TCODEC.h"

namespace {

using namespace PackedFormat;

// What a pixel code names, by the successors of the current colour, the code's length and its
// bits so far: the slot, StaySlot, or NoSlot while the code is not whole.
struct TPixelSlots {
    std::uint8_t Slot[4][MaxPixelCodeBits + 1][1u << MaxPixelCodeBits];
};
constexpr TPixelSlots MakePixelSlots() {
    TPixelSlots slots{};
    for (std::uint32_t count = 0; count < 4; ++count)
        for (std::uint32_t len = 0; len <= MaxPixelCodeBits; ++len)
            for (std::uint32_t code = 0; code < (1u << MaxPixelCodeBits); ++code)
                slots.Slot[count][len][code] = SlotOfPixelCode(count, code, len);
    return slots;
}
constexpr TPixelSlots PixelSlots = MakePixelSlots();

// The decoder reads codes a bit at a time until one is whole; the codes leave no bits unnamed, so
// it never reads more than the longest of them.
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

}  // namespace

TBytes ColorsOf(std::uint8_t colorSet) {
    TBytes members(4, 0);
    std::size_t next = 0;
    for (std::uint8_t c = 0; c < 4; ++c) {
        if (colorSet & (1u << c)) members[next++] = c;
    }
    return members;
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

TDecompressCounts TCODEC::Decompress(TBytes& packed, TBytes& raw) {
    RawData = raw;
    PackedData = packed;
    PackedPos = 0;

    const std::uint8_t n = static_cast<std::uint8_t>(ReadBits(TileCountBits));
    TileCount = n;
    RawSize = PackedFormat::TileBytes * n;
    ResetTables();

    for (std::uint32_t t = 0; t < n; ++t) {
        if (ReadBits(1) == 0) {
            HeadersRead += 1;
            for (int c = 3; c >= 0; --c) {
                const std::uint8_t count = static_cast<std::uint8_t>(ReadBits(SuccessorCountBits));
                SuccCount[c] = count;
                if (count == 0) continue;
                ReadSlot0(static_cast<std::uint8_t>(c));
                const std::uint8_t s = Succ[0][c].Color;
                const TBytes rest = ColorsOf(static_cast<std::uint8_t>(0xF & ~(1u << c) & ~(1u << s)));
                if (count == 2) {
                    Succ[1][c].Color = ReadBits(1) == 0 ? rest[0] : rest[1];
                } else if (count == 3) {
                    Succ[1][c].Color = rest[0];
                    Succ[2][c].Color = rest[1];
                }
            }
        }
        std::uint8_t* tile = Pixels[t].data();
        for (int r = 0; r < 8; ++r) {
            if (ReadBits(1) == 0) {
                std::uint8_t c = static_cast<std::uint8_t>(ReadBits(ColorBits));
                PrevRow[0] = c;
                for (int x = 1; x < 8; ++x) {
                    if (SuccCount[c] == 0) {
                        for (; x < 8; ++x) PrevRow[x] = c;
                        break;
                    }
                    const auto& slotOf = PixelSlots.Slot[SuccCount[c]];
                    std::uint32_t code = 0;
                    std::uint8_t slot = NoSlot;
                    for (std::uint32_t len = 1; slot == NoSlot && len <= MaxPixelCodeBits; ++len) {
                        code = code << 1 | ReadBits(1);
                        slot = slotOf[len][code];
                    }
                    const std::uint8_t d = slot == StaySlot ? c : Succ[slot][c].Color;
                    PrevRow[x] = d;
                    c = d;
                }
            }
            for (int x = 0; x < 8; ++x) tile[8 * r + x] = PrevRow[x];
        }
    }

    RawPos = 0;
    for (std::uint32_t t = 0; t < n; ++t) {
        PixelsToPlanes(Pixels[t], std::span<std::uint8_t, 16>(RawData.subspan(RawPos, 16)));
        RawPos += PackedFormat::TileBytes;
    }
    return {PackedPos, RawSize};
}
