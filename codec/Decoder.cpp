#include "PackedFormat.h"
#include "TCODEC.h"

namespace {

// The three colours other than c, ascending: the lowest, the middle and the highest other colour.
constexpr std::uint8_t OtherColors[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};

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
    std::uint8_t color;
    if (ReadBits(1) == 1)
        color = OtherColors[c][0];
    else if (ReadBits(1) == 1)
        color = OtherColors[c][2];
    else
        color = OtherColors[c][1];
    Succ[0][c].Color = color;
}

TDecompressCounts TCODEC::Decompress(TBytes& packed, TBytes& raw) {
    RawData = raw;
    PackedData = packed;
    PackedPos = 0;

    const std::uint8_t n = static_cast<std::uint8_t>(ReadBits(8));
    TileCount = n;
    RawSize = PackedFormat::TileBytes * n;
    ResetTables();

    for (std::uint32_t t = 0; t < n; ++t) {
        if (ReadBits(1) == 0) {
            HeadersRead += 1;
            for (int c = 3; c >= 0; --c) {
                const std::uint8_t count = static_cast<std::uint8_t>(ReadBits(2));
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
                std::uint8_t c = static_cast<std::uint8_t>(ReadBits(2));
                PrevRow[0] = c;
                for (int x = 1; x < 8; ++x) {
                    if (SuccCount[c] == 0) {
                        for (; x < 8; ++x) PrevRow[x] = c;
                        break;
                    }
                    std::uint8_t d = c;
                    if (ReadBits(1) == 0) {
                        std::uint8_t slot = 0;
                        if (SuccCount[c] == 2) {
                            slot = static_cast<std::uint8_t>(ReadBits(1));
                        } else if (SuccCount[c] == 3) {
                            slot = ReadBits(1) == 1 ? 0 : static_cast<std::uint8_t>(1 + ReadBits(1));
                        }
                        d = Succ[slot][c].Color;
                    }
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
