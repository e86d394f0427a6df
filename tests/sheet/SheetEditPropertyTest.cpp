// Generated sheets put through the edits that paint programs make, each then read: it gives back
// exactly the tiles its pixels show, with the count its cells show, or it is refused. The expected
// tiles come from what each edit does to the picture, not from the reader: every pixel keeps the
// knowledge of whether it lies in a place without a tile, whatever colour an edit gave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "PngFixture.h"
#include "PngSheet.h"
#include "TestFiles.h"

namespace {

using TPalette = std::array<std::uint32_t, 4>;
constexpr TPalette Palettes[] = {
    {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF},
    {0x0F0F0F, 0x2038EC, 0xF0D0B0, 0xFC7460},
    {0x000000, 0xB8F818, 0x00A800, 0xFCFCFC},
};

// A picture as the edits leave it, each pixel marked where it lies in a place without a tile.
struct TEdited {
    TPicture Picture;
    std::vector<bool> NoTile;
};

std::uint32_t GreyOf(std::uint32_t rgb, int conversion) {
    const std::uint32_t r = rgb >> 16, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    std::uint32_t level = 0;
    switch (conversion) {
        case 0:  // average
            level = (r + g + b + 1) / 3;
            break;
        case 1:  // value
            level = std::max({r, g, b});
            break;
        case 2:  // lightness
            level = (std::max({r, g, b}) + std::min({r, g, b}) + 1) / 2;
            break;
        default:  // luminance
            level = (299 * r + 587 * g + 114 * b + 500) / 1000;
    }
    return level * 0x010101;
}

void Crop(TEdited& edited, std::uint32_t width, std::uint32_t height) {
    TEdited cropped{edited.Picture, {}};
    cropped.Picture.Width = width;
    cropped.Picture.Height = height;
    cropped.Picture.Rgb.clear();
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = std::size_t{y} * edited.Picture.Width + x;
            cropped.Picture.Rgb.push_back(edited.Picture.Rgb[at]);
            cropped.NoTile.push_back(edited.NoTile[at]);
        }
    edited = cropped;
}

// The tiles the pixels show, read as sheetColorOf says (0-3, 4 for the colour of places without a
// tile, -1 for no colour of the sheet), or none where they show no sheet.
std::optional<TBytes> ShownTiles(const TEdited& edited, bool tall, const std::vector<int>& sheetColors) {
    const TPicture& picture = edited.Picture;
    if (picture.Height % (tall ? 16 : 8) != 0) return std::nullopt;
    const std::size_t columns = picture.Width / 8;
    const std::size_t places = columns * (picture.Height / 8);
    TBytes tiles;
    bool tilesEnded = false;
    for (std::size_t place = 0; place < places; ++place) {
        const std::size_t cell = tall ? place / 2 : place;
        const std::size_t left = cell % columns * 8;
        const std::size_t top = tall ? cell / columns * 16 + place % 2 * 8 : cell / columns * 8;
        // A place is without a tile where it was written so and nothing was painted into it, or
        // where it shows that wholly; a pixel of that colour in a tile shows no sheet.
        std::array<std::uint8_t, 16> tile{};
        int marked = 0, shown = 0;
        for (std::size_t y = 0; y < 8; ++y)
            for (std::size_t x = 0; x < 8; ++x) {
                const std::size_t at = (top + y) * picture.Width + left + x;
                const int color = sheetColors[at];
                if (color < 0) return std::nullopt;
                marked += edited.NoTile[at];
                shown += color == 4;
                tile[y] |= static_cast<std::uint8_t>((color & 1) << (7 - x));
                tile[8 + y] |= static_cast<std::uint8_t>((color >> 1 & 1) << (7 - x));
            }
        const bool without = marked == 64 || shown == 64;
        if (!without && shown != 0) return std::nullopt;
        if (without) {
            tilesEnded = true;
            continue;
        }
        if (tilesEnded) return std::nullopt;
        tiles.insert(tiles.end(), tile.begin(), tile.end());
    }
    return tiles;
}

struct TCase {
    std::string Name;
    TBytes Png;
    TSheetOptions Reading;
    std::optional<TBytes> Expected;  // none: only a refusal is right
    bool MustBeTaken = false;        // nothing that the sheet needs was lost
};

TCase Generate(unsigned seed) {
    std::mt19937 random(seed);
    const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    TCase c;
    TSheetOptions writing;
    writing.Palette = Palettes[random() % std::size(Palettes)];
    writing.Layout8x16 = chance(40);
    constexpr unsigned columnChoices[] = {1, 2, 3, 4, 8, 16};
    writing.Columns = columnChoices[random() % std::size(columnChoices)];
    const std::size_t cellsARow = writing.Columns * (writing.Layout8x16 ? 2u : 1u);
    // Whole rows of cells, or with places past the count.
    std::size_t count = random() % 70;
    if (chance(30)) count = (count / cellsARow + 1) * cellsARow;
    TBytes tiles(count * 16);
    for (std::size_t t = 0; t < count; ++t) {
        // Some tiles solid in one colour, as blank and filled tiles are.
        const int solid = chance(25) ? static_cast<int>(random() % 4) : -1;
        for (std::size_t r = 0; r < 8; ++r) {
            tiles[16 * t + r] = solid < 0 ? static_cast<std::uint8_t>(random()) : (solid & 1 ? 0xFF : 0);
            tiles[16 * t + 8 + r] = solid < 0 ? static_cast<std::uint8_t>(random()) : (solid & 2 ? 0xFF : 0);
        }
    }
    const std::uint32_t noTile = NoTileColorOf(writing.Palette);
    TEdited edited{Opened(WriteTileSheet(tiles, writing)), {}};
    for (const std::uint32_t rgb : edited.Picture.Rgb) edited.NoTile.push_back(rgb == noTile);
    c.Name = std::to_string(count) + " tiles on " + std::to_string(writing.Columns) + " columns" +
             (writing.Layout8x16 ? " 8x16" : "") + " in " + ColorText(writing.Palette[1]) + ":";
    bool lost = false;  // of what the sheet needs to be read

    // Pixels painted over: in the sheet's colours within tiles, now and then in another colour,
    // in the colour of places without a tile, or in a tile colour within a place without one.
    const std::size_t pixels = edited.Picture.Rgb.size();
    if (chance(40)) {
        c.Name += " recoloured";
        for (int n = static_cast<int>(random() % 20); n > 0; --n) {
            const std::size_t at = random() % pixels;
            const int kind = static_cast<int>(random() % 20);
            if (kind == 0) {
                edited.Picture.Rgb[at] = 0x123456;
            } else if (kind == 1) {
                edited.Picture.Rgb[at] = noTile;
            } else if (kind == 2 || !edited.NoTile[at]) {
                edited.Picture.Rgb[at] = writing.Palette[random() % 4];
                edited.NoTile[at] = false;
            }
        }
    }
    if (chance(12)) {
        const std::uint32_t rows = edited.Picture.Height / 8;
        const std::uint32_t keep = 1 + static_cast<std::uint32_t>(random() % rows);
        c.Name += " cropped to " + std::to_string(keep) + " rows of 8";
        Crop(edited, edited.Picture.Width, keep * 8);
        lost = lost || keep != rows;
    }
    if (chance(8)) {
        const std::uint32_t columns = edited.Picture.Width / 8;
        const std::uint32_t keep = 1 + static_cast<std::uint32_t>(random() % columns);
        c.Name += " cropped to " + std::to_string(keep) + " columns";
        Crop(edited, keep * 8, edited.Picture.Height);
        lost = lost || keep != columns;
    }
    const bool grey = chance(25);
    if (grey) {
        const int conversion = static_cast<int>(random() % 4);
        c.Name += " grey by conversion " + std::to_string(conversion);
        for (std::uint32_t& rgb : edited.Picture.Rgb) rgb = GreyOf(rgb, conversion);
        lost = true;
    }

    // Saved as one of the kinds of PNG, with or without the texts.
    const bool allGrey =
        std::all_of(edited.Picture.Rgb.begin(), edited.Picture.Rgb.end(),
                    [](std::uint32_t rgb) { return rgb % 0x010101 == 0 && rgb / 0x010101 < 256; });
    TSave save;
    save.KeepTexts = chance(40);
    const int kind = static_cast<int>(random() % 6);
    if (kind == 0 && allGrey) {
        save.ColorType = chance(50) ? Grey : GreyAlpha;
        save.Depth = chance(50) ? 16 : 8;
    } else if (kind == 1 || kind == 2) {
        save.ColorType = chance(50) ? Rgb : Rgba;
        save.Depth = chance(30) ? 16 : 8;
    } else {
        // The palette in its order, in another, or in the order the colours first appear.
        save.ColorType = Indexed;
        const int order = static_cast<int>(random() % 3);
        if (order < 2 && !edited.Picture.Palette.empty()) {
            save.Palette = edited.Picture.Palette;
            if (order == 1) std::shuffle(save.Palette.begin(), save.Palette.end(), random);
            for (const std::uint32_t rgb : edited.Picture.Rgb)
                if (std::find(save.Palette.begin(), save.Palette.end(), rgb) == save.Palette.end())
                    save.Palette.push_back(rgb);
        }
    }
    c.Name += " saved as " + std::to_string(save.ColorType) + "/" + std::to_string(save.Depth) +
              (save.KeepTexts ? " with its texts" : " without texts");
    c.Png = Saved(edited.Picture, save);

    // Read as its user would: a sheet without its texts in its layout and palette given again;
    // with them, now and then with both given.
    const bool giveAgain = !save.KeepTexts || chance(30);
    if (giveAgain) {
        c.Reading.Palette = writing.Palette;
        c.Reading.Layout8x16 = writing.Layout8x16;
        c.Reading.LayoutGiven = true;
    }

    // What the pixels show: by the colours of the palette that the sheet is read in, or for an
    // indexed PNG whose palette holds the sheet's colours in any order, by those.
    const TPicture& picture = edited.Picture;
    const TPalette shownIn = giveAgain ? writing.Palette : TSheetOptions{}.Palette;
    const std::uint32_t noTileShown = save.KeepTexts || giveAgain ? noTile : NoTileColorOf(shownIn);
    std::array<std::uint32_t, 5> colors = {shownIn[0], shownIn[1], shownIn[2], shownIn[3], noTileShown};
    if (save.ColorType == Indexed && save.KeepTexts)
        colors = {writing.Palette[0], writing.Palette[1], writing.Palette[2], writing.Palette[3], noTile};
    std::vector<int> sheetColors;
    for (const std::uint32_t rgb : picture.Rgb) {
        const auto at = std::find(colors.begin(), colors.end(), rgb);
        sheetColors.push_back(at == colors.end() ? -1 : static_cast<int>(at - colors.begin()));
    }
    // An indexed PNG of colours besides the sheet's is a drawing of its own, which shows its
    // indices; unless it holds some of the sheet's colours at other indices, when it shows no sheet.
    if (save.ColorType == Indexed &&
        std::find(sheetColors.begin(), sheetColors.end(), -1) != sheetColors.end()) {
        std::vector<std::uint32_t> entries = save.Palette;
        for (const std::uint32_t rgb : picture.Rgb)
            if (std::find(entries.begin(), entries.end(), rgb) == entries.end()) entries.push_back(rgb);
        bool moved = false;
        for (std::size_t i = 0; i < pixels && i < picture.Rgb.size(); ++i) {
            const auto index =
                static_cast<int>(std::find(entries.begin(), entries.end(), picture.Rgb[i]) - entries.begin());
            moved = moved || (sheetColors[i] >= 0 && sheetColors[i] != index);
            sheetColors[i] = index <= 4 ? index : -1;
        }
        if (moved) std::fill(sheetColors.begin(), sheetColors.end(), -1);
    }
    c.Expected = ShownTiles(edited, writing.Layout8x16, sheetColors);
    if (c.Expected && c.Expected->size() != tiles.size()) lost = true;
    // A sheet of greys alone cannot show its places without a tile, and may be refused for it.
    c.MustBeTaken = !lost && !allGrey && c.Expected &&
                    (giveAgain || save.ColorType == Indexed || writing.Palette == shownIn);
    return c;
}

TEST(SheetEdits, EveryEditedSheetGivesTheTilesItShowsOrIsRefused) {
    constexpr unsigned Cases = 3000;
    std::map<std::string, int> outcomes;
    for (unsigned seed = 0; seed < Cases; ++seed) {
        const TCase c = Generate(seed);
        std::optional<TBytes> read;
        std::string refusal;
        try {
            read = ReadTileSheet(c.Png, c.Reading, MaxSheetTiles);
        } catch (const TSheetError& error) {
            refusal = error.what();
        }
        // SHEET_EDIT_DUMP=seed keeps that case's sheet in the current folder, to open it by hand.
        if (std::getenv("SHEET_EDIT_DUMP") && std::to_string(seed) == std::getenv("SHEET_EDIT_DUMP")) {
            const std::string dump = "sheet-case-" + std::to_string(seed) + ".png";
            WriteFile(dump, c.Png);
            std::printf("case %u: %s\n", seed, dump.c_str());
        }
        if (read) {
            ++outcomes["taken"];
            ASSERT_TRUE(c.Expected.has_value()) << seed << ": " << c.Name << " was taken, and shows no sheet";
            ASSERT_EQ(read->size(), c.Expected->size()) << seed << ": " << c.Name;
            ASSERT_EQ(*read, *c.Expected) << seed << ": " << c.Name;
        } else {
            ++outcomes["refused"];
            ASSERT_FALSE(c.MustBeTaken) << seed << ": " << c.Name << " was refused: " << refusal;
        }
    }
    // Both ways occur often enough for the property to say something.
    EXPECT_GT(outcomes["taken"], static_cast<int>(Cases) / 3);
    EXPECT_GT(outcomes["refused"], static_cast<int>(Cases) / 20);
    std::printf("edited sheets: %d taken exactly, %d refused\n", outcomes["taken"], outcomes["refused"]);
}

}  // namespace
