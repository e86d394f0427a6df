/*
 * Tests the tile-sheet reader and writer: ReadTileSheet turns a PNG into tiles of 16 bytes each,
 * WriteTileSheet turns tiles into an indexed PNG, and both follow TSheetOptions for the palette,
 * the column count and the 8 x 16 layout. Expected tiles come from TilesOf applied to a random
 * TGrid, which ImageOf and Encode also draw into a PNG, so each reading test compares two paths
 * from one grid. Other inputs are written sheets decoded and saved again through the fixture's
 * Opened and Saved, or files damaged a byte at a time. Refusals are checked by comparing
 * ReadError's text with the expected message.
 */
#include <gtest/gtest.h>
#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ErrorText.h"
#include "PngChunk.h"
#include "PngFixture.h"
#include "PngSheet.h"
#include "PngSheetLayout.h"

namespace {

using TPalette = std::array<std::uint32_t, 4>;
// The default options' palette; the expected messages show it as #000000, #555555, #AAAAAA and
// #FFFFFF, whose equal channels let a grey PNG hold it.
const TPalette Greys = TSheetOptions{}.Palette;
// Four colours with unequal channels, used only with the indexed and RGB kinds, since a grey PNG
// keeps one channel of each.
const TPalette Custom = {0x0F0F0F, 0x2038EC, 0xF0D0B0, 0xFC7460};

// Colours 0-3, row-major.
struct TGrid {
    std::uint32_t Width;
    std::uint32_t Height;
    // Width * Height values from 0 to 3, the colour a pixel's tile gives it.
    std::vector<std::uint8_t> Colors;
};

// Colours drawn at random from those given.
TGrid PatternGrid(std::uint32_t width, std::uint32_t height,
                  std::vector<std::uint8_t> colors = {0, 1, 2, 3}) {
    TGrid grid{width, height, {}};
    // Seeded by the size, so a grid of a given size is the same on every run and both sides of a
    // comparison can rebuild it; colors must not be empty, as the pick divides by its size.
    std::minstd_rand random(width * 131 + height);
    for (std::uint32_t i = 0; i < width * height; ++i)
        grid.Colors.push_back(colors[random() % colors.size()]);
    return grid;
}

// The grid in the given format: an index, a grey level at the PNG's depth, or the palette's colour.
TImage ImageOf(const TGrid& grid, std::uint8_t colorType, std::uint8_t depth, const TPalette& palette,
               bool interlaced = false) {
    // Every TImage field in order, the key and the records left empty.
    TImage image{grid.Width, grid.Height, colorType, depth, interlaced, {}, {}, {}, {}, {}, {}};
    const std::uint32_t top = (1u << depth) - 1;
    for (const std::uint8_t color : grid.Colors) {
        const std::uint32_t rgb = palette[color];
        const std::uint32_t channels[3] = {rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF};
        if (colorType == Indexed) {
            image.Samples.push_back(color);
            continue;
        }
        // A grey PNG takes only the red channel, so grey cases use Greys, whose channels are
        // equal; the alpha kinds then add an opaque sample.
        for (std::uint32_t c = 0; c < (colorType == Grey || colorType == GreyAlpha ? 1 : 3); ++c)
            image.Samples.push_back(depth == 16 ? channels[c] * 257 : channels[c] * top / 255);
        if (colorType == GreyAlpha || colorType == Rgba) image.Samples.push_back(top);
    }
    return image;
}

// The tiles of a grid cell by cell, left to right and top to bottom, or by pairs in the 8 x 16 layout.
TBytes TilesOf(const TGrid& grid, bool tall = false) {
    // Cells are 8 x 8 pixels, and pixels past the last whole cell are dropped. Each tile is 16
    // bytes: bytes 0 to 7 hold the low bit of each row's colours and bytes 8 to 15 the high bit,
    // the leftmost pixel in bit 7.
    const std::uint32_t columns = grid.Width / 8;
    TBytes tiles(std::size_t{columns} * (grid.Height / 8) * 16, 0);
    for (std::size_t tile = 0; tile < tiles.size() / 16; ++tile) {
        // In the 8 x 16 layout tile 2k is the top half of cell k and tile 2k + 1 its bottom half;
        // with 3 columns, tile 7 is the bottom half of cell 3, so left is 0 and top is 16 + 8 =
        // 24.
        const std::size_t cell = tall ? tile / 2 : tile;
        const std::size_t left = cell % columns * 8;
        const std::size_t top = tall ? cell / columns * 16 + tile % 2 * 8 : cell / columns * 8;
        for (std::size_t y = 0; y < 8; ++y) {
            for (std::size_t x = 0; x < 8; ++x) {
                const std::uint8_t color = grid.Colors[(top + y) * grid.Width + left + x];
                tiles[16 * tile + y] |= static_cast<std::uint8_t>((color & 1) << (7 - x));
                tiles[16 * tile + 8 + y] |= static_cast<std::uint8_t>((color >> 1) << (7 - x));
            }
        }
    }
    return tiles;
}

TBytes RandomTiles(std::size_t count, unsigned seed) {
    // Any byte pattern is a tile, so random bytes reach all four colours; the seed makes each call
    // repeatable.
    std::mt19937 random(seed);
    TBytes tiles(count * 16);
    for (auto& byte : tiles) byte = static_cast<std::uint8_t>(random());
    return tiles;
}

// Chunk lengths and checksums in a PNG are 4-byte big-endian numbers.
std::uint32_t BigEndian(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

void PutBigEndian(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Where the data of the first chunk of that type begins.
std::size_t ChunkData(const TBytes& png, const char* type) {
    for (std::size_t at = 8; at + 8 <= png.size(); at += 12 + BigEndian(&png[at]))
        if (std::memcmp(&png[at + 4], type, 4) == 0) return at + 8;
    ADD_FAILURE() << "no " << type << " chunk";
    return 0;
}

// Flips a byte of a chunk's data (or, at offset length, of its checksum), then gives the chunk its
// right checksum when keepCrcRight.
TBytes Damaged(TBytes png, const char* type, std::size_t offset, bool keepCrcRight) {
    // Offsets count from the start of the chunk's data, so an offset equal to the length reaches
    // the first checksum byte.
    const std::size_t data = ChunkData(png, type);
    const std::uint32_t length = BigEndian(&png[data - 8]);
    png[data + offset] ^= 0xFF;
    // The checksum covers the type and the data, the length + 4 bytes starting 4 before the data;
    // rewriting it lets the damage pass the checksum test and reach the decoder.
    if (keepCrcRight)
        PutBigEndian(&png[data + length], PngChunkCrc(std::span(png).subspan(data - 4, length + 4)));
    return png;
}

// A PNG that goes no further than its header, with a few bytes of no image after it.
TBytes HeaderOnly(std::uint32_t width, std::uint32_t height) {
    // The signature, then an IHDR of length 13 whose width and height sit at bytes 16 and 20.
    TBytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    png.resize(png.size() + 13, 0);
    PutBigEndian(&png[16], width);
    PutBigEndian(&png[20], height);
    // Colour type, compression, filter and interlace stay zero.
    png[24] = 8;  // 8-bit grey
    png.resize(png.size() + 4);
    // The header's checksum covers its type and 13 data bytes, bytes 12 to 28, and goes at byte
    // 29.
    PutBigEndian(&png[29], PngChunkCrc(std::span(png).subspan(12, 17)));
    // A chunk that claims 4 data bytes, followed by 8 bytes without a right checksum; the size
    // cases that use HeaderOnly expect a message about the size, not about this chunk.
    const std::uint8_t idat[] = {0, 0, 0, 4, 'I', 'D', 'A', 'T', 1, 2, 3, 4, 5, 6, 7, 8};
    png.insert(png.end(), std::begin(idat), std::end(idat));
    return png;
}

// Runs ReadTileSheet through ErrorOf and gives back its text, which the grey conversion test
// compares with NoErrorText to tell a successful read.
std::string ReadError(const TBytes& png, const TSheetOptions& options = {}, std::size_t maxTiles = 4096) {
    return ErrorOf([&] { ReadTileSheet(png, options, maxTiles); });
}

TEST(PngSheet, KnowsAPngByItsSignatureAlone) {
    // Any written sheet will do: the 8-byte prefix passes and 7 bytes do not, so the signature
    // alone decides.
    const TBytes sheet = WriteTileSheet(RandomTiles(1, 1), {});
    EXPECT_TRUE(LooksLikePng(sheet));
    EXPECT_TRUE(LooksLikePng(std::span(sheet).first(8)));
    EXPECT_FALSE(LooksLikePng(std::span(sheet).first(7)));
    EXPECT_FALSE(LooksLikePng({}));
    for (std::size_t i = 0; i < 8; ++i) {
        TBytes changed = sheet;
        // Flipping bit 5 changes a letter's case, so a lower-case signature fails as well as a
        // changed control byte.
        changed[i] ^= 0x20;
        EXPECT_FALSE(LooksLikePng(changed)) << i;
    }
}

TEST(PngSheet, ParsesFourColorsAndNothingElse) {
    // Accepted: four comma-separated six-digit hex colours in either case, each with at most one
    // '#'. Refused: three or five colours, a trailing comma, five or seven digits, a non-hex
    // digit, a space, an empty field, '##', '0x' and the empty text.
    const struct {
        const char* Text;
        std::optional<TPalette> Palette;
    } cases[] = {
        {"000000,555555,AAAAAA,FFFFFF", Greys},         {"0f0f0f,2038ec,F0D0b0,#FC7460", Custom},
        {"#0F0F0F,#2038EC,#F0D0B0,#FC7460", Custom},    {"000000,555555,AAAAAA", std::nullopt},
        {"000000,555555,AAAAAA,FFFFFF,", std::nullopt}, {"000000,555555,AAAAAA,FFFFFF,000000", std::nullopt},
        {"000000,555555,AAAAAA,FFFFF", std::nullopt},   {"000000,555555,AAAAAA,FFFFFFF", std::nullopt},
        {"000000,555555,AAAAAA,FFFFFG", std::nullopt},  {"000000, 555555,AAAAAA,FFFFFF", std::nullopt},
        {"000000,,AAAAAA,FFFFFF", std::nullopt},        {"000000,555555,AAAAAA,##FFFFFF", std::nullopt},
        {"0x0000,555555,AAAAAA,FFFFFF", std::nullopt},  {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // Filled with a sentinel so that the check below also proves a refused text leaves the
        // palette as it was.
        TPalette palette = {1, 2, 3, 4};
        EXPECT_EQ(TryParsePalette(c.Text, palette), c.Palette.has_value()) << c.Text;
        EXPECT_EQ(palette, c.Palette.value_or(TPalette{1, 2, 3, 4})) << c.Text;
    }
}

TEST(PngSheet, TakesEveryKindOfPngThatPaintProgramsSave) {
    const struct {
        const char* Name;
        std::uint8_t ColorType;
        std::uint8_t Depth;
        bool Interlaced;
        TPalette Palette;
    } cases[] = {
        {"indexed 1", Indexed, 1, false, Greys},
        {"indexed 2", Indexed, 2, false, Greys},
        {"indexed 4", Indexed, 4, false, Greys},
        {"indexed 8", Indexed, 8, false, Custom},
        {"grey 1", Grey, 1, false, Greys},
        {"grey 2", Grey, 2, false, Greys},
        {"grey 4", Grey, 4, false, Greys},
        {"grey 8", Grey, 8, false, Greys},
        {"grey 16", Grey, 16, false, Greys},
        {"grey alpha 8", GreyAlpha, 8, false, Greys},
        {"grey alpha 16", GreyAlpha, 16, false, Greys},
        {"RGB 8", Rgb, 8, false, Custom},
        {"RGB 16", Rgb, 16, false, Custom},
        {"RGBA 8", Rgba, 8, false, Custom},
        {"RGBA 16", Rgba, 16, false, Custom},
        {"indexed 2 interlaced", Indexed, 2, true, Greys},
        {"grey 1 interlaced", Grey, 1, true, Greys},
        {"RGB 8 interlaced", Rgb, 8, true, Custom},
        {"RGBA 16 interlaced", Rgba, 16, true, Custom},
    };
    for (const auto& c : cases) {
        // A 1-bit PNG has two values: the indices 0 and 1, or black and white, colours 0 and 3 of the greys.
        const std::vector<std::uint8_t> colors = c.Depth != 1 ? std::vector<std::uint8_t>{0, 1, 2, 3}
                                                 : c.ColorType == Indexed ? std::vector<std::uint8_t>{0, 1}
                                                                          : std::vector<std::uint8_t>{0, 3};
        // 24 x 32 pixels make 3 x 4 cells, and 32 is a multiple of 16, so the same grid reads in
        // both layouts.
        const TGrid grid = PatternGrid(24, 32, colors);
        const TBytes png = Encode(ImageOf(grid, c.ColorType, c.Depth, c.Palette, c.Interlaced));
        // The same PNG is read in both layouts; TilesOf gives the tile order each one expects.
        for (const bool tall : {false, true}) {
            TSheetOptions options;
            options.Palette = c.Palette;
            options.Layout8x16 = tall;
            // A TSheetError becomes a failure naming the case, so the remaining cases still run.
            try {
                EXPECT_EQ(ReadTileSheet(png, options, 4096), TilesOf(grid, tall))
                    << c.Name << (tall ? " 8x16" : "");
            } catch (const TSheetError& error) {
                ADD_FAILURE() << c.Name << ": " << error.what();
            }
        }
    }

    // A sprite sheet whose colour 0 a paint program shows see-through: the index is still the colour.
    const TGrid grid = PatternGrid(16, 8);
    TImage sprites = ImageOf(grid, Indexed, 2, Greys);
    // A zeroed tRNS with one entry gives index 0 an alpha of 0, fully transparent.
    sprites.Key = spng_trns{};
    sprites.Key->n_type3_entries = 1;
    EXPECT_EQ(ReadTileSheet(Encode(sprites), {}, 4096), TilesOf(grid));

    // A colour key is a whole colour: #AAAAAA is not the key #AAAA00, whose red and green it shares.
    TImage nearKey = ImageOf(grid, Rgb, 8, Greys);
    nearKey.Key = spng_trns{};
    nearKey.Key->red = nearKey.Key->green = 0xAA;
    EXPECT_EQ(ReadTileSheet(Encode(nearKey), {}, 4096), TilesOf(grid));
}

TEST(PngSheet, RefusesWhatIsNoSheetSayingWhatAndWhere) {
    const TBytes good = Encode(ImageOf(PatternGrid(16, 16), Rgb, 8, Greys));
    // Overwrites the samples of pixel (x, y) in a copy of the image and encodes it; samples must
    // hold one value for each channel of the image's kind.
    const auto withPixel = [](TImage image, std::size_t x, std::size_t y,
                              std::vector<std::uint32_t> samples) {
        std::copy(samples.begin(), samples.end(),
                  image.Samples.begin() + (y * image.Width + x) * ChannelsOf(image.ColorType));
        return Encode(image);
    };
    // The grid the index and keyed cases are drawn from; its colours are 0 to 3, so any other
    // index comes from withPixel, and the 8-bit cases leave room for 4 and 5.
    const TGrid grid = PatternGrid(16, 16);
    TImage keyed = ImageOf(grid, Rgb, 8, Greys);
    keyed.Key = spng_trns{};
    // A key equal to #AAAAAA makes every pixel of colour 2 transparent.
    keyed.Key->red = keyed.Key->green = keyed.Key->blue = 0xAA;
    // The first #AAAAAA pixel in row-major order is the one the keyed case expects to be named.
    const std::size_t firstAa = std::find(grid.Colors.begin(), grid.Colors.end(), 2) - grid.Colors.begin();
    TSheetOptions tall;
    tall.Layout8x16 = true;
    TSheetOptions twins;
    // Colours 1 and 2 alike, used with the RGB PNG good, where a pixel's colour is all the reader
    // has.
    twins.Palette = {0x000000, 0x555555, 0x555555, 0xFFFFFF};

    // Pixel (13, 2) lies in cell column 13 / 8 = 1, row 0. A 16-bit grey matches a palette colour
    // only as an 8-bit level times 257, so 0x5554 matches none. Cutting 12 bytes removes the end
    // chunk, which has no data. Offset 13 of IHDR and the length offset of IDAT damage the
    // checksum itself. 0x7FFFFFF8 is 2147483640, and 512 x 528 gives 64 x 66 = 4224 cells.
    const struct {
        const char* Name;
        TBytes Png;
        TSheetOptions Options;
        std::string Message;
    } cases[] = {
        {"no signature",
         TBytes(good.begin() + 1, good.end()),
         {},
         "not a PNG: it does not begin with the PNG signature"},
        {"index 4",
         withPixel(ImageOf(grid, Indexed, 8, Greys), 13, 2, {4}),
         {},
         "the 8 x 8 cell at column 1, row 0 (pixel (8, 0) at its top left) mixes palette index 4, the colour "
         "of cells without a tile, with the colours of tiles"},
        {"index 5",
         withPixel(ImageOf(grid, Indexed, 8, Greys), 13, 2, {5}),
         {},
         "pixel (13, 2) has palette index 5, and a sheet's colours are the indices 0 to 3, and 4 for cells "
         "without a tile"},
        {"index 15 of 4 bits, interlaced",
         withPixel(ImageOf(grid, Indexed, 4, Greys, true), 0, 15, {15}),
         {},
         "pixel (0, 15) has palette index 15, and a sheet's colours are the indices 0 to 3"},
        {"colour outside the palette",
         withPixel(ImageOf(grid, Rgb, 8, Greys), 5, 9, {0xFF, 0, 0}),
         {},
         "pixel (5, 9) has colour #FF0000, which is not one of the palette's four (#000000, #555555, "
         "#AAAAAA, "
         "#FFFFFF)"},
        {"grey level outside the palette",
         withPixel(ImageOf(grid, Grey, 8, Greys), 15, 15, {0x56}),
         {},
         "pixel (15, 15) has colour #565656, which is not one of the palette's four (#000000, #555555, "
         "#AAAAAA, #FFFFFF)"},
        {"16-bit value that no 8-bit value widens to",
         withPixel(ImageOf(grid, Grey, 16, Greys), 3, 4, {0x5554}),
         {},
         "pixel (3, 4) has colour #555455545554, which is not one of the palette's four"},
        {"erased pixel",
         withPixel(ImageOf(grid, Rgba, 8, Greys), 1, 1, {0, 0, 0, 0}),
         {},
         "pixel (1, 1) of colour #000000 is not opaque (alpha 0 of 255), and a sheet's pixels must each have "
         "one of the palette's four colours"},
        {"nearly opaque pixel",
         withPixel(ImageOf(grid, GreyAlpha, 16, Greys), 8, 0, {0xFFFF, 0xFFFE}),
         {},
         "pixel (8, 0) of colour #FFFFFFFFFFFF is not opaque (alpha 65534 of 65535)"},
        {"transparent by the PNG's colour key",
         Encode(keyed),
         {},
         "pixel (" + std::to_string(firstAa % 16) + ", " + std::to_string(firstAa / 16) +
             ") of colour #AAAAAA is not opaque (alpha 0 of 255)"},
        {"two colours alike", good, twins,
         "the palette gives colours 1 and 2 the same #555555, so a PNG without a palette of its own cannot "
         "tell "
         "them apart"},
        {"width not a multiple of 8",
         Encode(ImageOf(PatternGrid(12, 8), Indexed, 2, Greys)),
         {},
         "the sheet is 12 x 8 pixels, and a sheet's width must be a multiple of 8 and its height of 8"},
        {"height not a multiple of 8",
         Encode(ImageOf(PatternGrid(8, 9), Indexed, 2, Greys)),
         {},
         "the sheet is 8 x 9 pixels, and a sheet's width must be a multiple of 8 and its height of 8"},
        {"8x16 layout, height of 8", Encode(ImageOf(PatternGrid(16, 24), Indexed, 2, Greys)), tall,
         "the sheet is 16 x 24 pixels, and a sheet's width must be a multiple of 8 and its height of 16 (the "
         "8 x "
         "16 layout)"},
        {"cut in the header",
         TBytes(good.begin(), good.begin() + 20),
         {},
         "the PNG is cut short (end of stream)"},
        {"cut in the image",
         TBytes(good.begin(), good.begin() + ChunkData(good, "IDAT") + 10),
         {},
         "the PNG is cut short"},
        {"cut before its end chunk", TBytes(good.begin(), good.end() - 12), {}, "the PNG is cut short"},
        {"header with a wrong checksum",
         Damaged(good, "IHDR", 3, false),
         {},
         "the PNG cannot be read (invalid chunk checksum)"},
        {"header checksum",
         Damaged(good, "IHDR", 13, false),
         {},
         "the PNG cannot be read (invalid chunk checksum)"},
        {"image with a wrong checksum", Damaged(good, "IDAT", 5, false), {}, "the PNG cannot be read ("},
        {"image checksum",
         Damaged(good, "IDAT", BigEndian(&good[ChunkData(good, "IDAT") - 8]), false),
         {},
         "the PNG cannot be read (invalid chunk checksum)"},
        {"image data", Damaged(good, "IDAT", 0, true), {}, "the PNG cannot be read ("},
        {"huge",
         HeaderOnly(0x7FFFFFF8, 0x7FFFFFF8),
         {},
         "the sheet is 2147483640 x 2147483640 pixels, wider than the 4096 cells of 8 pixels a row that a "
         "sheet may have"},
        {"more cells than a sheet of the most tiles has",
         HeaderOnly(512, 528),
         {},
         "the sheet of 512 x 528 pixels has 4224 cells of 8 x 8, more than a sheet of the 4096 tiles that "
         "can "
         "be taken has"},
    };
    for (const auto& c : cases) {
        const std::string message = ReadError(c.Png, c.Options);
        // Only the start of each message is compared, so a case may give a prefix of a longer
        // text, as the checksum cases ending in '(' do.
        EXPECT_EQ(message.substr(0, c.Message.size()), c.Message) << c.Name << ": " << message;
    }
}

TEST(PngSheet, TakesAsManyTilesAsTheLimitAndNoMore) {
    // 512 x 512 pixels make 64 x 64 = 4096 cells, all of them tiles since the grid has only tile
    // colours.
    const TBytes png = Encode(ImageOf(PatternGrid(512, 512), Indexed, 2, Greys));
    EXPECT_EQ(ReadTileSheet(png, {}, 4096).size(), 4096u * 16);
    EXPECT_EQ(ReadError(png, {}, 4095), "the sheet holds 4096 tiles, more than the 4095 that can be taken");
    // One tile pair's row of 16 columns holds 32 places, 31 of them empty around a single tile.
    TSheetOptions tall;
    tall.Layout8x16 = true;
    const TBytes tiles = RandomTiles(1, 3);
    // With the default 16 columns the single tile's pair of places sits in a 128 x 16 sheet; a
    // limit of 1 still passes, so empty places do not count as tiles.
    EXPECT_EQ(ReadTileSheet(WriteTileSheet(tiles, tall), tall, 1), tiles);
}

// The sheet's record of its tile count is taken when it fits the sheet, and a tile drawn past it too.
TEST(PngSheet, TakesTheTileCountThatTheSheetRecords) {
    // 32 x 16 pixels give 4 x 2 = 8 cells, all in colour 0, a tile colour, so only a record can
    // make the reader take fewer than 8.
    const TGrid blank{32, 16, std::vector<std::uint8_t>(32 * 16, 0)};
    TGrid drawn = blank;
    drawn.Colors[8 * 32 + 16 + 3] = 1;  // a pixel of tile 6 of 8
    // A record that is not a plain unsigned number is ignored and all 8 cells are taken; a record
    // of 5 with a pixel drawn in tile 6 gives 7 tiles, up to and including the drawn one.
    const struct {
        const char* Name;
        const TGrid& Grid;
        std::optional<std::string> Record;
        std::size_t Tiles;
    } cases[] = {
        {"no record", blank, std::nullopt, 8},           {"fewer than the cells", blank, "5", 5},
        {"as many as the cells", blank, "8", 8},         {"none", blank, "0", 0},
        {"not a number", blank, "5 tiles", 8},           {"signed", blank, "+5", 8},
        {"a tile drawn past the record", drawn, "5", 7}, {"a tile drawn within the record", drawn, "7", 7},
    };
    for (const auto& c : cases) {
        TImage image = ImageOf(c.Grid, Indexed, 2, Greys);
        image.TileCount = c.Record;
        const TBytes tiles = ReadTileSheet(Encode(image), {}, 4096);
        const TBytes all = TilesOf(c.Grid);
        EXPECT_EQ(tiles, TBytes(all.begin(), all.begin() + 16 * c.Tiles)) << c.Name;
    }
    TImage more = ImageOf(blank, Indexed, 2, Greys);
    // A record larger than the 8 cells is refused, not cut to fit.
    more.TileCount = "9";
    EXPECT_EQ(
        ReadError(Encode(more)),
        "the sheet records 9 tiles, and it has 8 cells of 8 x 8: a sheet cut smaller than it was written "
        "has lost tiles");
}

// A decoded sheet: its header, its palette and its pixels as 8-bit RGB.
struct TSheetPixels {
    spng_ihdr Header{};
    spng_plte Palette{};
    std::vector<std::uint8_t> Rgb;  // 3 bytes a pixel
    std::vector<spng_text> Texts;
};

// Expects a palette, as the sheets it decodes are indexed; the pixels come out as RGB through that
// palette.
TSheetPixels Decoded(const TBytes& png) {
    TSheetPixels sheet;
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(0), spng_ctx_free);
    spng_set_png_buffer(context.get(), png.data(), png.size());
    EXPECT_EQ(spng_get_ihdr(context.get(), &sheet.Header), 0);
    EXPECT_EQ(spng_get_plte(context.get(), &sheet.Palette), 0);
    std::size_t size = 0;
    spng_decoded_image_size(context.get(), SPNG_FMT_RGB8, &size);
    sheet.Rgb.resize(size);
    EXPECT_EQ(spng_decode_image(context.get(), sheet.Rgb.data(), size, SPNG_FMT_RGB8, 0), 0);
    return sheet;
}

// The colour of pixel (x, y) as RRGGBB.
std::uint32_t RgbAt(const TSheetPixels& sheet, std::size_t x, std::size_t y) {
    const std::uint8_t* at = &sheet.Rgb[3 * (y * sheet.Header.width + x)];
    return std::uint32_t{at[0]} << 16 | std::uint32_t{at[1]} << 8 | at[2];
}

// With places left without a tile, 4 bits a pixel and a fifth entry for them.
TEST(PngSheet, WritesAnIndexedSheetWithTheFourColorsAndOneForNoTile) {
    // Five tiles, each of one colour but its pixel (1, 0), which has colour 3.
    TBytes tiles(5 * 16, 0);
    // t % 3 gives the colours 0, 1, 2, 0, 1; 0x40 is bit 6, the second pixel of row 0, and setting
    // it in both planes gives colour 3.
    for (std::size_t t = 0; t < 5; ++t) {
        const std::uint8_t color = static_cast<std::uint8_t>(t % 3);
        for (std::size_t r = 0; r < 8; ++r) {
            tiles[16 * t + r] = color & 1 ? 0xFF : 0x00;
            tiles[16 * t + 8 + r] = color & 2 ? 0xFF : 0x00;
        }
        tiles[16 * t] |= 0x40;
        tiles[16 * t + 8] |= 0x40;
    }
    // On 2 columns, 5 tiles need 3 rows of 8 x 8 cells, 16 x 24 with one cell empty; in the 8 x 16
    // layout they make 3 pairs in 2 rows of pairs, 16 x 32 with three places empty, and tile 1
    // sits below tile 0.
    const struct {
        bool Layout8x16;
        std::uint32_t Width, Height;
        std::vector<std::pair<std::size_t, std::size_t>> Corners;  // tile by tile, then the empty cells
    } cases[] = {
        {false, 16, 24, {{0, 0}, {8, 0}, {0, 8}, {8, 8}, {0, 16}, {8, 16}}},
        {true, 16, 32, {{0, 0}, {0, 8}, {8, 0}, {8, 8}, {0, 16}, {0, 24}, {8, 16}, {8, 24}}},
    };
    for (const auto& c : cases) {
        TSheetOptions options;
        options.Palette = Custom;
        options.Columns = 2;
        options.Layout8x16 = c.Layout8x16;
        const TSheetPixels sheet = Decoded(WriteTileSheet(tiles, options));
        EXPECT_EQ(sheet.Header.color_type, Indexed);
        // Five palette entries do not fit in 2 bits, so the sheet uses 4.
        EXPECT_EQ(sheet.Header.bit_depth, 4);
        EXPECT_EQ(sheet.Header.width, c.Width);
        EXPECT_EQ(sheet.Header.height, c.Height);
        ASSERT_EQ(sheet.Palette.n_entries, 5u);
        const std::uint32_t noTile = NoTileColorOf(Custom);
        for (std::size_t i = 0; i < 5; ++i) {
            const spng_plte_entry& entry = sheet.Palette.entries[i];
            EXPECT_EQ(std::uint32_t{entry.red} << 16 | std::uint32_t{entry.green} << 8 | entry.blue,
                      i < 4 ? Custom[i] : noTile);
        }
        // The records in the order written: count, layout, columns, the colour of cells without a
        // tile, and the four colours.
        const std::vector<std::pair<std::string, std::string>> records = {
            {"Tiles", "5"},
            {"Layout", c.Layout8x16 ? "8x16" : "8x8"},
            {"Columns", "2"},
            {"No tile", ColorText(noTile)},
            {"Palette", "#0F0F0F,#2038EC,#F0D0B0,#FC7460"},
        };
        EXPECT_EQ(Opened(WriteTileSheet(tiles, options)).Texts, records);
        // Colour 3 is what pixel (1, 0) of each tile shows, so it must differ from the no-tile
        // colour for the checks below to tell them apart.
        EXPECT_NE(noTile, Custom[3]);
        for (std::size_t cell = 0; cell < c.Corners.size(); ++cell) {
            const auto [x, y] = c.Corners[cell];
            const bool empty = cell >= 5;
            // For the first 5 corners cell % 3 is the tile's colour, which pixel (7, 7) shows too,
            // while pixel (1, 0) shows colour 3.
            EXPECT_EQ(RgbAt(sheet, x, y), empty ? noTile : Custom[cell % 3]) << c.Layout8x16 << " " << cell;
            EXPECT_EQ(RgbAt(sheet, x + 1, y), empty ? noTile : Custom[3]) << c.Layout8x16 << " " << cell;
            EXPECT_EQ(RgbAt(sheet, x + 7, y + 7), empty ? noTile : Custom[cell % 3])
                << c.Layout8x16 << " " << cell;
        }
    }
}

TEST(PngSheet, ASheetReadsBackAsTheTilesItWasWrittenFrom) {
    // Sizes follow from the count and columns: 20 tiles on 3 columns need 7 rows, 24 x 56; 0 tiles
    // still give one row; 255 on 16 leave one of 256 cells empty; 21 tiles in the 8 x 16 layout on
    // 4 columns make 11 pairs in 3 rows of 16 pixels, 32 x 48.
    const struct {
        std::size_t Tiles;
        unsigned Columns;
        bool Layout8x16;
        TPalette Palette;
        std::uint32_t Width, Height;
    } cases[] = {
        {20, 16, false, Greys, 128, 16},      {0, 16, false, Greys, 128, 8},
        {1, 16, false, Greys, 128, 8},        {16, 16, false, Greys, 128, 8},
        {255, 16, false, Custom, 128, 128},   {20, 3, false, Greys, 24, 56},
        {7, 1, false, Greys, 8, 56},          {21, 4, true, Greys, 32, 48},
        {33, 16, true, Custom, 128, 32},      {0, 16, true, Greys, 128, 16},
        {4096, 4096, false, Greys, 32768, 8}, {4096, 64, true, Custom, 512, 512},
    };
    for (const auto& c : cases) {
        TSheetOptions options;
        options.Palette = c.Palette;
        options.Columns = c.Columns;
        options.Layout8x16 = c.Layout8x16;
        const TBytes tiles = RandomTiles(c.Tiles, static_cast<unsigned>(c.Tiles + c.Columns));
        TBytes withTail = tiles;
        withTail.insert(withTail.end(), 15, 0xEE);  // not a whole tile, so not on the sheet
        const TBytes png = WriteTileSheet(withTail, options);
        const TSheetPixels sheet = Decoded(png);
        EXPECT_EQ(sheet.Header.width, c.Width) << c.Tiles << " on " << c.Columns;
        EXPECT_EQ(sheet.Header.height, c.Height) << c.Tiles << " on " << c.Columns;
        // A fifth entry, and so 4 bits a pixel, only where some cell holds no tile.
        const bool full = c.Tiles == std::size_t{c.Width / 8} * (c.Height / 8);
        // 16 tiles on 16 columns, or 4096 on 4096, fill every cell, so those sheets have 4 entries
        // at 2 bits.
        EXPECT_EQ(sheet.Header.bit_depth, full ? 2 : 4) << c.Tiles << " on " << c.Columns;
        EXPECT_EQ(sheet.Palette.n_entries, full ? 4u : 5u) << c.Tiles << " on " << c.Columns;
        EXPECT_EQ(ReadTileSheet(png, options, 4096), tiles) << c.Tiles << " on " << c.Columns;
        // Writing repeats exactly: the same tiles and options give the same bytes, so the 15-byte
        // tail changed nothing.
        EXPECT_EQ(WriteTileSheet(tiles, options), png) << "the same tiles give the same file";
    }
}

// What a paint program keeps of a sheet when it saves it again: the pixels alone, as RGB or as
// palette indices, with no text chunk.
TBytes ResavedWithoutRecords(const TBytes& png, bool asRgb, const TPalette& palette) {
    // Indexed saves give each colour its palette position, the no-tile colour 4 and any other 99;
    // with no PaletteEntries the encoder's palette has red equal to the index, so the reader
    // cannot go by colour and must go by index.
    const TSheetPixels sheet = Decoded(png);
    TImage image;
    image.Width = sheet.Header.width;
    image.Height = sheet.Header.height;
    image.ColorType = asRgb ? Rgb : Indexed;
    const std::uint32_t noTile = NoTileColorOf(palette);
    for (std::size_t i = 0; i < sheet.Rgb.size(); i += 3) {
        const std::uint32_t rgb =
            std::uint32_t{sheet.Rgb[i]} << 16 | std::uint32_t{sheet.Rgb[i + 1]} << 8 | sheet.Rgb[i + 2];
        if (asRgb) {
            // RGB keeps the decoded colours as they are.
            image.Samples.insert(image.Samples.end(), {sheet.Rgb[i], sheet.Rgb[i + 1], sheet.Rgb[i + 2]});
            continue;
        }
        const auto at = std::find(palette.begin(), palette.end(), rgb);
        image.Samples.push_back(at == palette.end() ? (rgb == noTile ? 4 : 99)
                                                    : static_cast<std::uint32_t>(at - palette.begin()));
    }
    return Encode(image);
}

TEST(PngSheet, TheCellsWithoutATileKeepTheCountWhenTheRecordsAreLost) {
    // 13 and 100 tiles leave cells empty on 16 columns, 255 leave one, and 33 tiles in pairs on 4
    // columns leave 7 places; without records only those cells' colour or index tells where the
    // tiles end.
    const struct {
        std::size_t Tiles;
        unsigned Columns;
        bool Layout8x16;
        TPalette Palette;
    } cases[] = {
        {13, 16, false, Greys}, {100, 16, false, Custom}, {255, 16, false, Greys}, {33, 4, true, Greys}};
    for (const auto& c : cases) {
        TSheetOptions options;
        options.Palette = c.Palette;
        options.Columns = c.Columns;
        options.Layout8x16 = c.Layout8x16;
        const TBytes tiles = RandomTiles(c.Tiles, static_cast<unsigned>(c.Tiles));
        const TBytes png = WriteTileSheet(tiles, options);
        // Without its records a sheet cannot say its layout: the reader is told it, as the user would.
        options.LayoutGiven = true;
        for (const bool asRgb : {false, true})
            EXPECT_EQ(ReadTileSheet(ResavedWithoutRecords(png, asRgb, c.Palette), options, 4096), tiles)
                << c.Tiles << (asRgb ? " as RGB" : " as indices");
    }
}

TEST(PngSheet, FollowsTheRecordedLayoutAndRefusesAnotherOne) {
    const TBytes tiles = RandomTiles(20, 4);
    TSheetOptions tall;
    tall.Layout8x16 = true;
    const TBytes png = WriteTileSheet(tiles, tall);
    // Unasked, the reader follows the layout that the records give.
    EXPECT_EQ(ReadTileSheet(png, {}, 4096), tiles);
    TSheetOptions square;
    square.LayoutGiven = true;
    // A layout given with LayoutGiven that differs from the record is refused.
    EXPECT_EQ(
        ReadError(png, square),
        "the sheet records that it was written in the 8 x 16 layout, and the 8 x 8 layout was asked for");
    tall.LayoutGiven = true;
    // Given and matching the record, the layout is read.
    EXPECT_EQ(ReadTileSheet(png, tall, 4096), tiles);
}

TEST(PngSheet, RefusesCellsWithoutATileWhereTheyCannotBe) {
    // 13 tiles on 16 columns: cells 13 to 15 hold none.
    const TBytes png = WriteTileSheet(RandomTiles(13, 1), {});
    const TSheetPixels sheet = Decoded(png);
    const std::uint32_t noTile = NoTileColorOf(Greys);
    // Repaints the written sheet as an RGB PNG, each pixel through paint, with an optional tile
    // count record and no other records.
    const auto rgbImage = [&](auto&& paint, std::optional<std::string> count) {
        TImage image;
        image.Width = sheet.Header.width;
        image.Height = sheet.Header.height;
        image.ColorType = Rgb;
        image.TileCount = count;
        for (std::uint32_t y = 0; y < image.Height; ++y)
            for (std::uint32_t x = 0; x < image.Width; ++x) {
                const std::uint32_t rgb = paint(x, y, RgbAt(sheet, x, y));
                image.Samples.insert(image.Samples.end(), {rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF});
            }
        return Encode(image);
    };
    const auto same = [](std::uint32_t, std::uint32_t, std::uint32_t rgb) { return rgb; };
    // Unchanged, the no-tile colour of cells 13 to 15 alone ends the tiles at 13.
    EXPECT_EQ(ReadTileSheet(rgbImage(same, std::nullopt), {}, 4096).size(), 13u * 16);
    // Pixel (110, 3) lies in cell 110 / 8 = 13, one of the empty cells, so that cell mixes the
    // no-tile colour, #FF00FF for the greys, with a tile colour.
    EXPECT_EQ(
        ReadError(rgbImage([&](std::uint32_t x, std::uint32_t y,
                               std::uint32_t rgb) { return x == 110 && y == 3 ? 0x555555 : rgb; },
                           std::nullopt)),
        "the 8 x 8 cell at column 13, row 0 (pixel (104, 0) at its top left) mixes #FF00FF, the colour of "
        "cells without a tile, with the colours of tiles; paint it wholly in one or the other");
    // Cell 2, pixels 16 to 23, painted wholly in the no-tile colour while tiles 3 to 12 follow it.
    EXPECT_EQ(ReadError(rgbImage([&](std::uint32_t x, std::uint32_t,
                                     std::uint32_t rgb) { return x >= 16 && x < 24 ? noTile : rgb; },
                                 std::nullopt)),
              "the 8 x 8 cell at column 2, row 0 (pixel (16, 0) at its top left) is in #FF00FF, the colour "
              "of cells "
              "without a tile, yet a tile follows it in the 8 x 8 cell at column 3, row 0 (pixel (24, 0) at "
              "its top "
              "left)");
    // A record below the 13 tiles the cells show is refused, not trusted.
    EXPECT_EQ(
        ReadError(rgbImage(same, "12")),
        "the sheet records 12 tiles, and its cells show 13 before those in #FF00FF, the colour of cells "
        "without a tile");
}

// A sheet made narrower or wider in a paint program gives its tiles in another order.
TEST(PngSheet, RefusesAWidthOtherThanTheRecordedColumns) {
    // 64 x 32 black pixels, colour 0, make 8 x 4 = 32 cells, each an all-zero tile.
    TImage image;
    image.Width = 64;
    image.Height = 32;
    image.ColorType = Rgb;
    image.Samples.assign(std::size_t{3} * image.Width * image.Height, 0);
    image.Columns = "16";
    EXPECT_EQ(ReadError(Encode(image)),
              "the sheet records 16 cells a row, and it is 8 cells wide: a sheet whose "
              "width changed gives its tiles in another order");
    image.Columns = "4";
    EXPECT_EQ(ReadError(Encode(image)),
              "the sheet records 4 cells a row, and it is 8 cells wide: a sheet whose "
              "width changed gives its tiles in another order");
    image.Columns = "8";
    // Only a recorded count equal to the width in cells is taken.
    EXPECT_EQ(ReadTileSheet(Encode(image), {}, 4096).size(), 32u * 16);
}

TEST(PngSheet, RefusesToWriteAColumnCountOutOfRange) {
    // The nearest values on each side of the range.
    for (const unsigned columns : {0u, MaxSheetColumns + 1}) {
        TSheetOptions options;
        options.Columns = columns;
        try {
            WriteTileSheet(RandomTiles(2, 2), options);
            ADD_FAILURE() << columns << " columns taken";
        } catch (const TSheetError& error) {
            EXPECT_EQ(error.what(), "a sheet has 1 to 4096 columns, not " + std::to_string(columns));
        }
    }
}

// A written sheet as a paint program saves it again, its palette in the given order (entries of
// the sheet's palette by number).
TBytes ReorderedSheet(const TBytes& png, const std::vector<std::size_t>& order, bool keepTexts) {
    const TPicture picture = Opened(png);
    // An indexed 8-bit save whose palette is the written one's entries in the given order.
    TSave save{Indexed, 8, {}, keepTexts};
    // order holds entry numbers of the written palette: 0 to 3 for its colours and 4 for the
    // no-tile colour where the sheet has one.
    for (const std::size_t entry : order) save.Palette.push_back(picture.Palette[entry]);
    return Saved(picture, save);
}

TEST(PngSheet, ReadsAPaletteInAnotherOrderByTheColoursItShows) {
    // Each reordering is undone by the colours the entries show. Where texts are dropped, the
    // layout is given as a user would, and Custom colours must come from the kept record or from
    // the options. The full 32-tile sheet has no fifth entry, and the last case repeats entry 4,
    // giving a sixth entry that no pixel uses.
    const struct {
        const char* Name;
        std::size_t Tiles;
        bool Layout8x16;
        TPalette Written;
        bool PaletteGiven;
        bool KeepTexts;
        std::vector<std::size_t> Order;
    } cases[] = {
        {"black at index 3, as a draw leaves it", 13, false, Greys, false, true, {3, 1, 2, 0, 4}},
        {"reversed, texts dropped", 13, false, Greys, false, false, {4, 3, 2, 1, 0}},
        {"the places without a tile first", 20, true, Greys, false, false, {4, 0, 1, 2, 3}},
        {"a full sheet of 2 bits", 32, false, Greys, false, false, {2, 3, 0, 1}},
        {"recorded colours of its own", 13, false, Custom, false, true, {1, 4, 0, 3, 2}},
        {"colours of its own given again", 13, false, Custom, true, false, {1, 4, 0, 3, 2}},
        {"in order, with an entry nothing uses", 13, false, Greys, false, false, {0, 1, 2, 3, 4, 4}},
    };
    for (const auto& c : cases) {
        TSheetOptions options;
        options.Palette = c.Written;
        options.Layout8x16 = c.Layout8x16;
        const TBytes tiles = RandomTiles(c.Tiles, 11);
        const TBytes png = ReorderedSheet(WriteTileSheet(tiles, options), c.Order, c.KeepTexts);
        TSheetOptions reading;
        // Without PaletteGiven the reader keeps the default greys.
        if (c.PaletteGiven) reading.Palette = c.Written;
        reading.Layout8x16 = c.Layout8x16;
        // Dropped texts take the layout record with them.
        reading.LayoutGiven = !c.KeepTexts;
        try {
            EXPECT_EQ(ReadTileSheet(png, reading, 4096), tiles) << c.Name;
        } catch (const TSheetError& error) {
            ADD_FAILURE() << c.Name << ": " << error.what();
        }
    }

    // A drawing of its own colours is read by index, whatever they are, and so is one that keeps
    // some of the sheet's colours at their own indices.
    const TGrid grid = PatternGrid(16, 8);
    // Two cells drawn at 2 bits, then given four colours none of which is the sheet's, and then
    // black and white at their own indices 0 and 3 with two others between.
    TImage drawing = ImageOf(grid, Indexed, 2, Greys);
    for (const std::vector<std::uint32_t>& entries :
         {std::vector<std::uint32_t>{0xF0E0D0, 0x102030, 0x405060, 0x708090},
          std::vector<std::uint32_t>{0x000000, 0x102030, 0x405060, 0xFFFFFF}}) {
        drawing.PaletteEntries = entries;
        EXPECT_EQ(ReadTileSheet(Encode(drawing), {}, 4096), TilesOf(grid)) << ColorText(entries[0]);
    }

    // A reordered palette with another colour painted in can be read neither way.
    TPicture painted = Opened(WriteTileSheet(RandomTiles(13, 11), {}));
    painted.Rgb[3] = 0x123456;
    const std::string neither =
        "the PNG's palette holds the sheet's colours in another order (#FFFFFF at palette index 0) and other "
        "colours besides (#123456 at palette index 5), so its pixels can be read neither by colour nor by "
        "index; paint only in the sheet's colours, #000000, #555555, #AAAAAA, #FFFFFF and #FF00FF for cells "
        "without a tile";
    // White at index 0 shows the palette is reordered, and #123456 shows it holds another colour,
    // so neither reading is possible.
    EXPECT_EQ(
        ReadError(Saved(painted,
                        {Indexed, 8, {0xFFFFFF, 0x555555, 0xAAAAAA, 0x000000, 0xFF00FF, 0x123456}, false})),
        neither);
    // In the written order the palette is read by index, and the repainted pixel's index 5 is out
    // of range.
    EXPECT_EQ(
        ReadError(Saved(painted,
                        {Indexed, 8, {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF, 0xFF00FF, 0x123456}, false})),
        "pixel (3, 0) has palette index 5, and a sheet's colours are the indices 0 to 3, and 4 for cells "
        "without a tile; its colour #123456 is none of the sheet's (#000000, #555555, #AAAAAA, #FFFFFF "
        "and #FF00FF for cells without a tile), so the sheet is read by palette index");
}

TEST(PngSheet, TakesTheRecordedColourOfCellsWithoutATile) {
    // Cell 1, pixels 8 to 15, painted #00FF00, a colour the palette lacks.
    TGrid grid = PatternGrid(16, 8);
    TImage image = ImageOf(grid, Rgb, 8, Greys);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 8; x < 16; ++x)
            for (std::uint32_t c = 0; c < 3; ++c) image.Samples[(y * 16 + x) * 3 + c] = c == 1 ? 0xFF : 0;
    // Without a record #00FF00 is just a colour outside the palette; only the message's start is
    // compared.
    EXPECT_EQ(ReadError(Encode(image)).substr(0, 81),
              "pixel (8, 0) has colour #00FF00, which is not one of the palette's four (#000000,");
    // With a No tile record of #00FF00, cell 1 is empty and only cell 0's tile is read.
    image.Texts = {{"No tile", "#00FF00"}};
    const TBytes all = TilesOf(grid);
    EXPECT_EQ(ReadTileSheet(Encode(image), {}, 4096), TBytes(all.begin(), all.begin() + 16));
}

// The usual conversions to grey, of a colour channel by channel.
std::uint32_t GreyLevel(std::uint32_t rgb, int conversion) {
    // Each conversion rounds to nearest. For #FF00FF, average gives (255 + 0 + 255 + 1) / 3 = 170,
    // #AAAAAA; value gives 255, white; lightness (255 + 0 + 1) / 2 = 128; luminance 105815 / 1000
    // = 105. So average and value turn the no-tile colour into a tile colour and the other two do
    // not, while the four greys come through every conversion unchanged.
    const std::uint32_t r = rgb >> 16, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    switch (conversion) {
        case 0:  // average
            return (r + g + b + 1) / 3;
        case 1:  // value
            return std::max({r, g, b});
        case 2:  // lightness
            return (std::max({r, g, b}) + std::min({r, g, b}) + 1) / 2;
        default:  // luminance
            return (299 * r + 587 * g + 114 * b + 500) / 1000;
    }
}

TEST(PngSheet, NeverTakesCellsWithoutATileThatAGreySaveTurnedIntoATileColour) {
    const char* const names[] = {"average", "value", "lightness", "luminance"};
    const TSave saves[] = {
        {Grey, 8, {}, true}, {Grey, 16, {}, true}, {Rgb, 8, {}, true}, {Indexed, 8, {}, true}};
    // 13 tiles leave cells 13 to 15 in the no-tile colour; 16 fill the row, so that sheet has no
    // such colour to lose.
    for (const std::size_t count : {13u, 16u}) {
        const TBytes tiles = RandomTiles(count, 5);
        const TBytes png = WriteTileSheet(tiles, {});
        for (int conversion = 0; conversion < 4; ++conversion) {
            TPicture grey = Opened(png);
            // Multiplying a level by 0x010101 repeats it in all three channels.
            for (std::uint32_t& rgb : grey.Rgb) rgb = GreyLevel(rgb, conversion) * 0x010101;
            // Whether this conversion makes #FF00FF one of the four greys.
            const bool toTileColor = std::find(Greys.begin(), Greys.end(),
                                               GreyLevel(0xFF00FF, conversion) * 0x010101) != Greys.end();
            for (TSave save : saves) {
                for (const bool keepTexts : {true, false}) {
                    save.KeepTexts = keepTexts;
                    const std::string name =
                        std::string(names[conversion]) + " " + std::to_string(save.ColorType) + "/" +
                        std::to_string(save.Depth) + (keepTexts ? "" : " without texts") + ", " +
                        std::to_string(count) + " tiles";
                    const std::string error = ReadError(Saved(grey, save));
                    // Exact or refused; refused where only the lost record could tell, taken where
                    // nothing was lost.
                    if (error == NoErrorText) {
                        EXPECT_EQ(ReadTileSheet(Saved(grey, save), {}, 4096), tiles) << name;
                        // Success is wrong only where empty cells became a tile colour and the
                        // record that would count the tiles was dropped.
                        EXPECT_FALSE(count == 13 && !keepTexts && toTileColor) << name;
                    } else {
                        EXPECT_NE(error.find("the grey that a conversion to grey makes of #FF00FF"),
                                  std::string::npos)
                            << name << ": " << error;
                        // Refusal is wrong for a full sheet, and where the kept record can count
                        // the tiles even though the empty cells now show a tile colour.
                        EXPECT_FALSE(count == 16 || (keepTexts && toTileColor)) << name << ": " << error;
                    }
                }
            }
        }
    }
}

TEST(PngSheet, RefusesASheetCutSmallerThanItsRecordedCount) {
    // 64 tiles on 16 columns make a 128 x 32 sheet recording 64 tiles.
    TPicture picture = Opened(WriteTileSheet(RandomTiles(64, 9), {}));
    picture.Height = 16;
    // The pixels are row-major, so keeping the first 16 rows leaves 16 x 2 = 32 cells.
    picture.Rgb.resize(std::size_t{picture.Width} * picture.Height);
    // Both saves keep the texts, so the count record outlives the cut.
    for (const TSave& save : {TSave{Indexed, 8, {}, true}, TSave{Rgb, 8, {}, true}})
        EXPECT_EQ(ReadError(Saved(picture, save)),
                  "the sheet records 64 tiles, and it has 32 cells of 8 x 8: a sheet cut smaller than it was "
                  "written has lost tiles");
}

}  // namespace

// The pixel a pointer is over names the tile and the pixel of it that the written sheet shows there.
TEST(PngSheet, TellsTheTileAndPixelAtEachPixelOfTheSheet) {
    // 20 tiles on 16 columns, counts that leave a row partly empty on 3, 2 and 5 columns, and a
    // single tile in the 8 x 16 layout.
    const struct {
        std::size_t Tiles;
        std::uint32_t Columns;
        bool Layout8x16;
    } cases[] = {{20, 16, false}, {7, 3, false}, {9, 2, true}, {1, 1, true}, {33, 5, true}};
    for (const auto& c : cases) {
        const TBytes tiles = RandomTiles(c.Tiles, static_cast<unsigned>(c.Tiles));
        TSheetOptions options;
        options.Palette = Custom;
        options.Columns = c.Columns;
        options.Layout8x16 = c.Layout8x16;
        const TSheetPixels sheet = Decoded(WriteTileSheet(tiles, options));
        const TSheetSize size = SheetSizeOf(c.Tiles, c.Columns, c.Layout8x16);
        ASSERT_EQ(sheet.Header.width, size.Width);
        ASSERT_EQ(sheet.Header.height, size.Height);
        for (std::uint32_t y = 0; y < size.Height; ++y)
            for (std::uint32_t x = 0; x < size.Width; ++x) {
                // TilePixelAt takes only the columns and layout, not the count, so places past the
                // last tile are checked against the no-tile colour.
                const TTilePixel at = TilePixelAt(x, y, c.Columns, c.Layout8x16);
                ASSERT_LT(at.X, 8u);
                ASSERT_LT(at.Y, 8u);
                std::uint32_t expected = NoTileColorOf(Custom);
                if (at.Tile < c.Tiles) {
                    const std::uint8_t low = tiles[16 * at.Tile + at.Y],
                                       high = tiles[16 * at.Tile + 8 + at.Y];
                    // The colour index is the pixel's bit from the low plane plus twice its bit
                    // from the high plane, bit 7 being the leftmost pixel, as in TilesOf.
                    expected = Custom[(low >> (7 - at.X) & 1) | (high >> (7 - at.X) & 1) << 1];
                }
                ASSERT_EQ(RgbAt(sheet, x, y), expected)
                    << c.Tiles << " tiles, " << c.Columns << " columns, pixel (" << x << ", " << y << ")";
            }
    }
}
