// The tile sheet reader on arbitrary bytes, as zedrin meets a PNG given for compress or convert.
// The first byte chooses how it is read, the rest is the file:
//   bit 0     the 8 x 16 layout
//   bits 1-2  the palette: the greys, another four, one with a colour twice, or four near greys
//   bit 3     leave the chunks' checksums as they are; when clear, each whole chunk gets its right
//             checksum first, so that a change inside a chunk reaches the decoder instead of
//             stopping at the checksum
//   bits 4-7  the columns of the sheet that a taken sheet is written back to, 1 to 16
// A refusal must be a TSheetError; anything else escapes and is a finding. A sheet that is taken
// must give whole tiles, no more than its cells nor the limit, be refused under a limit one below
// its cells, and come back the same through the writer and the reader.
#include <array>
#include <cstring>

#include "FuzzCheck.h"
#include "PackedFormat.h"
#include "PngChunk.h"
#include "PngSheet.h"

namespace {

constexpr std::size_t MaxTiles = 4096;

constexpr std::array<std::array<std::uint32_t, 4>, 4> Palettes = {{
    {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF},
    {0x0F0F0F, 0x2038EC, 0xF0D0B0, 0xFC7460},
    {0x000000, 0x555555, 0x555555, 0xFFFFFF},
    {0x010101, 0x545454, 0xABABAB, 0xFEFEFE},
}};

std::uint32_t BigEndian(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

void MendChecksums(TBytes& png) {
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = BigEndian(&png[at]);
        if (length > png.size() - at - 12) break;
        const std::uint32_t crc = PngChunkCrc(std::span(png).subspan(at + 4, length + 4));
        for (int i = 0; i < 4; ++i) png[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        at += 12 + std::size_t{length};
    }
}

bool Refused(const TBytes& png, const TSheetOptions& options, std::size_t maxTiles, TBytes& tiles) {
    try {
        tiles = ReadTileSheet(png, options, maxTiles);
        return false;
    } catch (const TSheetError& error) {
        ZEDRIN_CHECK(std::strlen(error.what()) != 0);
        return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    TSheetOptions options;
    options.Layout8x16 = (choice & 1) != 0;
    options.Palette = Palettes[choice >> 1 & 3];
    options.Columns = 1u + (choice >> 4);
    TBytes png(data + 1, data + size);
    if ((choice & 8) == 0) MendChecksums(png);

    TBytes tiles;
    if (Refused(png, options, MaxTiles, tiles)) return 0;
    ZEDRIN_CHECK(LooksLikePng(png));
    ZEDRIN_CHECK(tiles.size() % PackedFormat::TileBytes == 0);
    ZEDRIN_CHECK(tiles.size() <= MaxTiles * PackedFormat::TileBytes);
    // Taken, so the header is whole and where it must be: its width and height give the cells.
    const std::uint64_t cells = std::uint64_t{BigEndian(&png[16]) / 8} * (BigEndian(&png[20]) / 8);
    const std::size_t taken = tiles.size() / PackedFormat::TileBytes;
    ZEDRIN_CHECK(taken <= cells);
    TBytes unused;
    if (taken != 0) ZEDRIN_CHECK(Refused(png, options, taken - 1, unused));

    const TBytes sheet = WriteTileSheet(tiles, options);
    TBytes again;
    ZEDRIN_CHECK(!Refused(sheet, options, MaxTiles, again));
    ZEDRIN_CHECK(again == tiles);
    return 0;
}
