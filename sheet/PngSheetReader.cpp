#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PackedFormat.h"
#include "PngChunk.h"
#include "PngSheet.h"
#include "PngSheetLayout.h"
#include "PngSheetSpng.h"

namespace {

// Enough for the colour profiles and text that paint programs put into a file, and small enough
// that a compressed text chunk cannot make the reader take much memory.
constexpr std::size_t AncillaryLimit = 8 << 20;

[[noreturn]] void RefuseFor(int status) {
    const std::string reason = spng_strerror(status);
    if (status == SPNG_IO_EOF || status == SPNG_EOF || status == SPNG_EIDAT_TOO_SHORT)
        throw TSheetError("the PNG is cut short (" + reason + ")");
    throw TSheetError("the PNG cannot be read (" + reason + ")");
}

void Check(int status) {
    if (status != 0) RefuseFor(status);
}

// The library checks the header's checksum only when it decodes the image, and the declared size
// must be trusted before that.
void RefuseDamagedHeader(std::span<const std::uint8_t> png) {
    constexpr std::uint8_t headerStart[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    constexpr std::size_t typeAt = 12, crcAt = typeAt + 4 + 13;
    if (png.size() < crcAt + 4 ||
        !std::equal(std::begin(headerStart), std::end(headerStart), png.begin() + 8))
        return;
    const std::uint32_t crc = std::uint32_t{png[crcAt]} << 24 | std::uint32_t{png[crcAt + 1]} << 16 |
                              std::uint32_t{png[crcAt + 2]} << 8 | png[crcAt + 3];
    if (crc != PngChunkCrc(png.subspan(typeAt, crcAt - typeAt))) RefuseFor(SPNG_ECHUNK_CRC);
}

std::string PixelText(std::uint32_t x, std::uint32_t y) {
    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// A decoded image as the PNG keeps it (big-endian samples, rows packed to the byte), pixel by pixel.
class TSamples {
public:
    TSamples(const TBytes& image, const spng_ihdr& header, std::uint32_t channels)
        : Image(image),
          Depth(header.bit_depth),
          Channels(channels),
          RowBytes(image.size() / std::max<std::uint32_t>(header.height, 1)) {}

    std::uint32_t At(std::uint32_t x, std::uint32_t y, std::uint32_t channel) const {
        const std::size_t index = std::size_t{x} * Channels + channel;
        const std::uint8_t* row = Image.data() + y * RowBytes;
        if (Depth == 16) return std::uint32_t{row[2 * index]} << 8 | row[2 * index + 1];
        if (Depth == 8) return row[index];
        const std::size_t bit = index * Depth;
        return (row[bit / 8] >> (8 - Depth - bit % 8)) & ((1u << Depth) - 1);
    }

private:
    const TBytes& Image;
    std::uint32_t Depth;
    std::uint32_t Channels;
    std::size_t RowBytes;
};

std::uint32_t ChannelsOf(std::uint8_t colorType) {
    switch (colorType) {
        case SPNG_COLOR_TYPE_GRAYSCALE:
        case SPNG_COLOR_TYPE_INDEXED:
            return 1;
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            return 2;
        case SPNG_COLOR_TYPE_TRUECOLOR:
            return 3;
        default:
            return 4;
    }
}

// The sheet's five colours: 0-3, then that of places without a tile.
using TSheetColors = std::array<std::uint32_t, 5>;

std::string PaletteText(const std::array<std::uint32_t, 4>& palette) {
    return ColorText(palette[0]) + ", " + ColorText(palette[1]) + ", " + ColorText(palette[2]) + ", " +
           ColorText(palette[3]);
}

std::string SheetColorsText(const TSheetColors& colors) {
    return PaletteText({colors[0], colors[1], colors[2], colors[3]}) + " and " + ColorText(colors[4]) +
           " for cells without a tile";
}

bool IsGrey(std::uint32_t rgb) {
    return (rgb >> 16 & 0xFF) == (rgb & 0xFF) && (rgb >> 8 & 0xFF) == (rgb & 0xFF);
}

// The greys that the usual conversions to grey make of a colour: luminance (by the weights of
// standard and of high definition video, on the stored values and in linear light), the average of
// the channels, their largest (value) and the middle of the largest and the smallest (lightness),
// each rounded either way, as programs round differently.
std::vector<std::uint32_t> GreysOf(std::uint32_t rgb) {
    const double channels[3] = {double(rgb >> 16 & 0xFF), double(rgb >> 8 & 0xFF), double(rgb & 0xFF)};
    const auto linear = [](double c) {
        c /= 255;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const auto stored = [](double c) {
        return 255 * (c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
    };
    const double top = std::max({channels[0], channels[1], channels[2]});
    const double bottom = std::min({channels[0], channels[1], channels[2]});
    const double levels[] = {
        0.299 * channels[0] + 0.587 * channels[1] + 0.114 * channels[2],
        0.2126 * channels[0] + 0.7152 * channels[1] + 0.0722 * channels[2],
        stored(0.2126 * linear(channels[0]) + 0.7152 * linear(channels[1]) + 0.0722 * linear(channels[2])),
        (channels[0] + channels[1] + channels[2]) / 3,
        top,
        (top + bottom) / 2,
    };
    std::vector<std::uint32_t> greys;
    for (const double level : levels)
        for (const double rounded : {std::floor(level), std::ceil(level)}) {
            const auto v = static_cast<std::uint32_t>(std::clamp(rounded, 0.0, 255.0));
            greys.push_back(v << 16 | v << 8 | v);
        }
    return greys;
}

// Whether a conversion to grey may have made rgb of noTile, a colour that no grey stands for.
bool IsGreyOfNoTile(std::uint32_t rgb, std::uint32_t noTile) {
    if (!IsGrey(rgb) || IsGrey(noTile)) return false;
    const std::vector<std::uint32_t> greys = GreysOf(noTile);
    return std::find(greys.begin(), greys.end(), rgb) != greys.end();
}

std::string GreyOfNoTileText(std::uint32_t rgb, std::uint32_t noTile) {
    return ColorText(rgb) + " is the grey that a conversion to grey makes of " + ColorText(noTile) +
           ", the colour of cells without a tile, so the sheet was saved in grey and its cells without a "
           "tile no longer show as such; save it in colour with those cells in " +
           ColorText(noTile);
}

// A sheet as read: the grid, what each of its colours shows in the PNG, and how messages name the
// colour of places without a tile.
struct TReading {
    TColorGrid Grid;
    TSheetColors Shown{};
    std::string NoTileText;
};

std::uint32_t EntryColor(const spng_plte& plte, std::uint32_t index) {
    if (index >= plte.n_entries) return 0;
    const spng_plte_entry& entry = plte.entries[index];
    return std::uint32_t{entry.red} << 16 | std::uint32_t{entry.green} << 8 | entry.blue;
}

// Where every palette entry that the pixels use holds one of the sheet's five colours, and those
// are five, the sheet colour of each entry.
std::optional<std::array<std::uint8_t, 256>> EntriesByColor(const spng_plte& plte,
                                                            const std::array<bool, 256>& used,
                                                            const TSheetColors& colors) {
    for (std::size_t a = 0; a < colors.size(); ++a)
        for (std::size_t b = a + 1; b < colors.size(); ++b)
            if (colors[a] == colors[b]) return std::nullopt;
    std::array<std::uint8_t, 256> places{};
    for (std::uint32_t index = 0; index < used.size(); ++index) {
        if (!used[index]) continue;
        const auto at = std::find(colors.begin(), colors.end(), EntryColor(plte, index));
        if (at == colors.end()) return std::nullopt;
        places[index] = static_cast<std::uint8_t>(at - colors.begin());
    }
    return places;
}

// An indexed sheet is read by what it shows where its palette holds only the sheet's colours, in
// whatever order a paint program left them (programs reorder a palette as they draw, or on
// request); one that holds other colours, a drawing of its own, is read by index. candidates: the
// colours the sheet may have been written with, the first that fits taken.
TReading IndexedColors(const TSamples& samples, std::uint32_t width, std::uint32_t height,
                       const spng_plte& plte, const std::vector<TSheetColors>& candidates) {
    TReading reading{{width, height, std::vector<std::uint8_t>(std::size_t{width} * height)}, {}, {}};
    std::vector<std::uint8_t>& colors = reading.Grid.Colors;
    std::array<bool, 256> used{};
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto index = static_cast<std::uint8_t>(samples.At(x, y, 0));
            used[index] = true;
            colors[std::size_t{y} * width + x] = index;
        }
    for (const TSheetColors& candidate : candidates) {
        if (const auto places = EntriesByColor(plte, used, candidate)) {
            for (std::uint8_t& color : colors) color = (*places)[color];
            reading.Shown = candidate;
            reading.NoTileText = ColorText(candidate[4]);
            return reading;
        }
    }

    // Read by index: a drawing of its own colours, or with the sheet's colours each at its own
    // index. A palette that gives some of the sheet's colours other places and holds other colours
    // besides is refused, as by index its tiles would come back in colours other than they show.
    const TSheetColors& sheetColors = candidates.front();
    std::optional<std::uint32_t> moved, foreign;
    for (std::uint32_t index = 0; index < used.size(); ++index) {
        if (!used[index]) continue;
        const auto at = std::find(sheetColors.begin(), sheetColors.end(), EntryColor(plte, index));
        if (at == sheetColors.end()) {
            if (!foreign) foreign = index;
        } else if (static_cast<std::uint32_t>(at - sheetColors.begin()) != index && !moved) {
            moved = index;
        }
    }
    const auto entryText = [&](std::uint32_t index) {
        return ColorText(EntryColor(plte, index)) + " at palette index " + std::to_string(index);
    };
    if (moved && foreign)
        throw TSheetError("the PNG's palette holds the sheet's colours in another order (" +
                          entryText(*moved) + ") and other colours besides (" + entryText(*foreign) +
                          "), so its pixels can be read neither by colour nor by index; paint only in the "
                          "sheet's colours, " +
                          SheetColorsText(sheetColors));
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t index = colors[std::size_t{y} * width + x];
            if (index > NoTileColor)
                throw TSheetError(PixelText(x, y) + " has palette index " + std::to_string(index) +
                                  ", and a sheet's colours are the indices 0 to 3, and 4 for cells without a "
                                  "tile; its colour " +
                                  ColorText(EntryColor(plte, index)) + " is none of the sheet's (" +
                                  SheetColorsText(sheetColors) + "), so the sheet is read by palette index");
        }
    // Index 4 shows the places without a tile whatever its colour; the sheet's colour for them is
    // what a conversion to grey may have turned into a tile colour.
    for (std::uint32_t c = 0; c < NoTileColor; ++c) reading.Shown[c] = EntryColor(plte, c);
    reading.Shown[NoTileColor] = sheetColors[NoTileColor];
    reading.NoTileText = "palette index 4";
    return reading;
}

void RefuseTwinColors(const std::array<std::uint32_t, 4>& palette) {
    for (std::size_t a = 0; a < 4; ++a)
        for (std::size_t b = a + 1; b < 4; ++b)
            if (palette[a] == palette[b])
                throw TSheetError("the palette gives colours " + std::to_string(a) + " and " +
                                  std::to_string(b) + " the same " + ColorText(palette[a]) +
                                  ", so a PNG without a palette of its own cannot tell them apart");
}

// A pixel of a grey or RGB image, each channel widened to 16 bits as a paint program widens 8-bit values.
struct TWidePixel {
    std::uint32_t Red, Green, Blue;
};

// A pixel is opaque or it is refused: an erased or half-transparent pixel has none of the four colours
// to stand for, and taking it as colour 0, the colour that sprites leave see-through, would quietly
// blank a pixel of a background tile, where colour 0 is drawn like any other.
TReading MatchedColors(const TSamples& samples, const spng_ihdr& header, const spng_trns* key,
                       const std::array<std::uint32_t, 4>& palette, std::uint32_t noTile) {
    RefuseTwinColors(palette);
    const std::uint32_t depth = header.bit_depth;
    const bool grey = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE ||
                      header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
    const bool alpha = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                       header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    const std::uint32_t maxSample = (1u << depth) - 1;
    // Grey of 1, 2 or 4 bits is scaled to 8 bits first, then every 8-bit value v widened to v * 257.
    const auto widen = [&](std::uint32_t sample) {
        return depth == 16 ? sample : sample * 255 / maxSample * 257;
    };
    const auto colorText = [&](const TWidePixel& pixel) {
        if (depth != 16) return ColorText((pixel.Red >> 8) << 16 | (pixel.Green >> 8) << 8 | pixel.Blue >> 8);
        char text[32];
        std::snprintf(text, sizeof text, "#%04X%04X%04X", pixel.Red & 0xFFFF, pixel.Green & 0xFFFF,
                      pixel.Blue & 0xFFFF);
        return std::string(text);
    };

    TColorGrid grid{header.width, header.height,
                    std::vector<std::uint8_t>(std::size_t{header.width} * header.height)};
    for (std::uint32_t y = 0; y < header.height; ++y) {
        for (std::uint32_t x = 0; x < header.width; ++x) {
            const std::uint32_t first = samples.At(x, y, 0);
            const std::uint32_t second = grey ? first : samples.At(x, y, 1);
            const std::uint32_t third = grey ? first : samples.At(x, y, 2);
            std::uint32_t opacity = alpha ? samples.At(x, y, grey ? 1 : 3) : maxSample;
            if (key != nullptr &&
                (grey ? first == key->gray : first == key->red && second == key->green && third == key->blue))
                opacity = 0;
            const TWidePixel pixel{widen(first), widen(second), widen(third)};
            if (opacity != maxSample)
                throw TSheetError(PixelText(x, y) + " of colour " + colorText(pixel) +
                                  " is not opaque (alpha " + std::to_string(opacity) + " of " +
                                  std::to_string(maxSample) +
                                  "), and a sheet's pixels must each have one of the palette's four colours");
            const auto match = std::find_if(palette.begin(), palette.end(), [&](std::uint32_t rgb) {
                return pixel.Red == (rgb >> 16 & 0xFF) * 257 && pixel.Green == (rgb >> 8 & 0xFF) * 257 &&
                       pixel.Blue == (rgb & 0xFF) * 257;
            });
            const bool isNoTile = pixel.Red == (noTile >> 16 & 0xFF) * 257 &&
                                  pixel.Green == (noTile >> 8 & 0xFF) * 257 &&
                                  pixel.Blue == (noTile & 0xFF) * 257;
            if (match == palette.end() && !isNoTile) {
                const std::uint32_t rgb = (pixel.Red >> 8) << 16 | (pixel.Green >> 8) << 8 | pixel.Blue >> 8;
                const bool greyOfNoTile = pixel.Red % 257 == 0 && pixel.Green % 257 == 0 &&
                                          pixel.Blue % 257 == 0 && IsGreyOfNoTile(rgb, noTile);
                throw TSheetError(PixelText(x, y) + " has colour " + colorText(pixel) +
                                  ", which is not one of the palette's four (" + PaletteText(palette) +
                                  ") nor " + ColorText(noTile) + ", the colour of cells without a tile" +
                                  (greyOfNoTile ? "; " + GreyOfNoTileText(rgb, noTile) : ""));
            }
            grid.Colors[std::size_t{y} * header.width + x] =
                match == palette.end() ? NoTileColor : static_cast<std::uint8_t>(match - palette.begin());
        }
    }
    return {grid, {palette[0], palette[1], palette[2], palette[3], noTile}, ColorText(noTile)};
}

bool TryNumber(std::string_view text, std::size_t& number) {
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc{} && stop == text.data() + text.size() && !text.empty();
}

// What the sheet's writer recorded, each where it is there and reads as it was written.
struct TRecords {
    std::optional<std::size_t> Tiles;
    std::optional<bool> Layout8x16;
    std::optional<std::size_t> Columns;
    std::optional<std::uint32_t> NoTile;
    std::optional<std::array<std::uint32_t, 4>> Palette;
};

TRecords ReadRecords(spng_ctx* context) {
    TRecords records;
    std::uint32_t texts = 0;
    const int status = spng_get_text(context, nullptr, &texts);
    if (status == SPNG_ECHUNKAVAIL) return records;
    // Text chunks may follow the image data, so this is where a file cut after its image shows.
    Check(status);
    std::vector<spng_text> chunks(texts);
    Check(spng_get_text(context, chunks.data(), &texts));
    for (const spng_text& chunk : chunks) {
        const std::string_view keyword(chunk.keyword), text(chunk.text, chunk.length);
        std::size_t number = 0;
        if (keyword == TileCountKeyword && TryNumber(text, number)) records.Tiles = number;
        if (keyword == ColumnsKeyword && TryNumber(text, number)) records.Columns = number;
        if (keyword == LayoutKeyword && (text == "8x8" || text == "8x16"))
            records.Layout8x16 = text == "8x16";
        std::array<std::uint32_t, 4> colors{};
        const std::string four =
            std::string(text) + "," + std::string(text) + "," + std::string(text) + "," + std::string(text);
        if (keyword == NoTileKeyword && TryParsePalette(four, colors)) records.NoTile = colors[0];
        if (keyword == PaletteKeyword && TryParsePalette(text, colors)) records.Palette = colors;
    }
    return records;
}

// A sheet that this program wrote before it marked the places without a tile has them in colour 0
// and only its record to say where the tiles end; a tile drawn beyond the record is still taken.
std::size_t TilesOfUnmarkedSheet(const TColorGrid& grid, bool tall, std::size_t recorded) {
    const TBytes cells = TilesOfGrid(grid, tall, grid.Colors.size() / 64);
    // A tile of colour 0 throughout is 16 zero bytes.
    const auto lastDrawn = std::find_if(cells.rbegin(), cells.rend(), [](std::uint8_t b) { return b != 0; });
    const std::size_t drawnCells =
        (static_cast<std::size_t>(cells.rend() - lastDrawn) + PackedFormat::TileBytes - 1) /
        PackedFormat::TileBytes;
    return std::max(recorded, drawnCells);
}

// Whether the sheet's every colour shows as a grey while the colour of its places without a tile
// is none: such a sheet cannot show those places, and a conversion to grey may have made them
// solid in a tile colour.
bool ShowsOnlyGreys(const TReading& reading) {
    if (IsGrey(reading.Shown[NoTileColor])) return false;
    std::array<bool, 5> used{};
    for (const std::uint8_t color : reading.Grid.Colors) used[color] = true;
    for (std::size_t c = 0; c < used.size(); ++c)
        if (used[c] && !IsGrey(reading.Shown[c])) return false;
    return true;
}

bool IsGreyedPlace(const TReading& reading, bool tall, std::size_t place) {
    const int color = SolidColorOfPlace(reading.Grid, tall, place);
    return color >= 0 &&
           IsGreyOfNoTile(reading.Shown[static_cast<std::size_t>(color)], reading.Shown[NoTileColor]);
}

// Of the places where a sheet leaves places without a tile (the last row's, all but its first),
// the trailing run in sheet order that is solid in a grey that a conversion makes of their colour.
std::size_t PlacesGreyedFromNoTile(const TReading& reading, bool tall) {
    const std::size_t places = reading.Grid.Colors.size() / 64;
    const std::size_t placesARow = reading.Grid.Width / CellSide * (tall ? 2 : 1);
    std::size_t run = 0;
    while (run + 1 < placesARow && IsGreyedPlace(reading, tall, places - 1 - run)) ++run;
    return run;
}

std::string SizeText(const spng_ihdr& header) {
    return std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels";
}

std::string LayoutText(bool tall) { return tall ? "the 8 x 16 layout" : "the 8 x 8 layout"; }

}  // namespace

TBytes ReadTileSheet(std::span<const std::uint8_t> pngBytes, const TSheetOptions& options,
                     std::size_t maxTiles, bool* layoutRecorded) {
    if (!LooksLikePng(pngBytes)) throw TSheetError("not a PNG: it does not begin with the PNG signature");
    RefuseDamagedHeader(pngBytes);
    const TSpngContext context(spng_ctx_new(0));
    if (!context) throw TSheetError("the PNG cannot be read (out of memory)");
    Check(spng_set_png_buffer(context.get(), pngBytes.data(), pngBytes.size()));
    Check(spng_set_chunk_limits(context.get(), AncillaryLimit, AncillaryLimit));

    spng_ihdr header{};
    Check(spng_get_ihdr(context.get(), &header));
    if (header.width % CellSide != 0 || header.height % CellSide != 0)
        throw TSheetError("the sheet is " + SizeText(header) +
                          ", and a sheet's width must be a multiple of 8 and its height of 8");
    if (header.width / CellSide > MaxSheetColumns)
        throw TSheetError("the sheet is " + SizeText(header) + ", wider than the " +
                          std::to_string(MaxSheetColumns) + " cells of 8 pixels a row that a sheet may have");
    // The limit is on tiles: all but one place of the last row of cells may be empty, and a row of
    // the 8 x 16 layout holds two tiles a column. Both quotients are
    // below 2^29, so their product cannot overflow; nor can the pixel count once the cells are within
    // the limit and the limit within what memory can address.
    const std::uint64_t columns = header.width / CellSide;
    const std::uint64_t cells = columns * (header.height / CellSide);
    if (cells > maxTiles + 2 * columns - 1 || cells > std::numeric_limits<std::size_t>::max() / (64 * 8))
        throw TSheetError("the sheet of " + SizeText(header) + " has " + std::to_string(cells) +
                          " cells of 8 x 8, more than a sheet of the " + std::to_string(maxTiles) +
                          " tiles that can be taken has");

    std::size_t imageBytes = 0;
    Check(spng_decoded_image_size(context.get(), SPNG_FMT_RAW, &imageBytes));
    const std::uint32_t channels = ChannelsOf(header.color_type);
    const std::uint64_t bitsARow = std::uint64_t{header.width} * channels * header.bit_depth;
    // Whole bytes, as the width is a multiple of 8; anything else is not an image this reader knows.
    if (bitsARow % 8 != 0 || imageBytes != bitsARow / 8 * header.height)
        throw TSheetError("the PNG cannot be read (an image layout of " + std::to_string(header.bit_depth) +
                          " bits a sample that the reader does not know)");
    TBytes image(imageBytes);
    Check(spng_decode_image(context.get(), image.data(), image.size(), SPNG_FMT_RAW, 0));

    spng_trns key{};
    const int keyStatus = spng_get_trns(context.get(), &key);
    if (keyStatus != SPNG_ECHUNKAVAIL) Check(keyStatus);
    const TRecords records = ReadRecords(context.get());
    if (layoutRecorded) *layoutRecorded = records.Layout8x16.has_value();

    if (options.LayoutGiven && records.Layout8x16 && *records.Layout8x16 != options.Layout8x16)
        throw TSheetError("the sheet records that it was written in " + LayoutText(*records.Layout8x16) +
                          ", and " + LayoutText(options.Layout8x16) + " was asked for");
    const bool tall =
        options.LayoutGiven ? options.Layout8x16 : records.Layout8x16.value_or(options.Layout8x16);
    if (tall && header.height % (2 * CellSide) != 0)
        throw TSheetError(
            "the sheet is " + SizeText(header) +
            ", and a sheet's width must be a multiple of 8 and its height of 16 (the 8 x 16 layout)");
    if (records.Columns && *records.Columns != columns)
        throw TSheetError("the sheet records " + std::to_string(*records.Columns) +
                          " cells a row, and it is " + std::to_string(columns) +
                          " cells wide: a sheet whose width changed gives its tiles in another order");

    const std::uint32_t noTile = records.NoTile.value_or(NoTileColorOf(options.Palette));
    const TSamples samples(image, header, channels);
    TReading reading;
    if (header.color_type == SPNG_COLOR_TYPE_INDEXED) {
        spng_plte plte{};
        Check(spng_get_plte(context.get(), &plte));
        const auto sheetColors = [](const std::array<std::uint32_t, 4>& palette, std::uint32_t none) {
            return TSheetColors{palette[0], palette[1], palette[2], palette[3], none};
        };
        // The colours recorded first, as those the sheet was written with; else those it is read in.
        std::vector<TSheetColors> candidates;
        if (records.Palette)
            candidates.push_back(
                sheetColors(*records.Palette, records.NoTile.value_or(NoTileColorOf(*records.Palette))));
        candidates.push_back(
            sheetColors(options.Palette, records.Palette && *records.Palette != options.Palette
                                             ? NoTileColorOf(options.Palette)
                                             : noTile));
        reading = IndexedColors(samples, header.width, header.height, plte, candidates);
    } else {
        reading = MatchedColors(samples, header, keyStatus == 0 ? &key : nullptr, options.Palette, noTile);
    }
    const TColorGrid& grid = reading.Grid;
    const std::size_t places = grid.Colors.size() / 64;
    if (records.Tiles && *records.Tiles > places)
        throw TSheetError("the sheet records " + std::to_string(*records.Tiles) + " tiles, and it has " +
                          std::to_string(places) +
                          " cells of 8 x 8: a sheet cut smaller than it was written has lost tiles");
    const TGridTiles found = TilesOnGrid(grid, tall, reading.NoTileText);
    std::size_t count = found.Count;
    if (!found.AnyWithout && ShowsOnlyGreys(reading)) {
        // The record alone can say where the tiles end; a place past it must be blank, in colour 0
        // or in a grey that a conversion makes of the colour of places without a tile.
        const std::string greyText = GreyOfNoTileText(
            reading.Shown[static_cast<std::size_t>(std::max(0, SolidColorOfPlace(grid, tall, places - 1)))],
            reading.Shown[NoTileColor]);
        const std::size_t greyed = PlacesGreyedFromNoTile(reading, tall);
        if (greyed > 0 && !records.Tiles)
            throw TSheetError(
                "the sheet's last " + std::to_string(greyed) + " cell" + (greyed == 1 ? "" : "s") +
                " may be cells without a tile rather than tiles, and the sheet keeps no record of "
                "its tile count (its Tiles text chunk) to tell: " +
                greyText +
                " (or, where they are tiles, from a program that keeps the sheet's text "
                "chunks)");
        if (records.Tiles) {
            for (std::size_t place = *records.Tiles; place < places; ++place)
                if (SolidColorOfPlace(grid, tall, place) != 0 && !IsGreyedPlace(reading, tall, place))
                    throw TSheetError(
                        "the sheet records " + std::to_string(*records.Tiles) +
                        " tiles and shows a tile past them, in tile " + std::to_string(place) +
                        ", and a sheet in greys alone cannot show where its tiles end; save it in "
                        "colour with the cells without a tile in " +
                        ColorText(reading.Shown[NoTileColor]));
            count = *records.Tiles;
        }
    } else if (!found.AnyWithout && records.Tiles) {
        count = TilesOfUnmarkedSheet(grid, tall, *records.Tiles);
    }
    if (found.AnyWithout && records.Tiles && *records.Tiles != count)
        throw TSheetError("the sheet records " + std::to_string(*records.Tiles) +
                          " tiles, and its cells show " + std::to_string(count) + " before those in " +
                          reading.NoTileText + ", the colour of cells without a tile");
    if (count > maxTiles)
        throw TSheetError("the sheet holds " + std::to_string(count) + " tiles, more than the " +
                          std::to_string(maxTiles) + " that can be taken");
    return TilesOfGrid(grid, tall, count);
}
