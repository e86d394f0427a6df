#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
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

TColorGrid IndexedColors(const TSamples& samples, std::uint32_t width, std::uint32_t height) {
    TColorGrid grid{width, height, std::vector<std::uint8_t>(std::size_t{width} * height)};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t index = samples.At(x, y, 0);
            if (index > 3)
                throw TSheetError(PixelText(x, y) + " has palette index " + std::to_string(index) +
                                  ", and a sheet's colours are the indices 0 to 3");
            grid.Colors[std::size_t{y} * width + x] = static_cast<std::uint8_t>(index);
        }
    }
    return grid;
}

void RefuseTwinColors(const std::array<std::uint32_t, 4>& palette) {
    for (std::size_t a = 0; a < 4; ++a)
        for (std::size_t b = a + 1; b < 4; ++b)
            if (palette[a] == palette[b])
                throw TSheetError("the palette gives colours " + std::to_string(a) + " and " +
                                  std::to_string(b) + " the same " + ColorText(palette[a]) +
                                  ", so a PNG without a palette of its own cannot tell them apart");
}

std::string PaletteText(const std::array<std::uint32_t, 4>& palette) {
    return ColorText(palette[0]) + ", " + ColorText(palette[1]) + ", " + ColorText(palette[2]) + ", " +
           ColorText(palette[3]);
}

// A pixel of a grey or RGB image, each channel widened to 16 bits as a paint program widens 8-bit values.
struct TWidePixel {
    std::uint32_t Red, Green, Blue;
};

// A pixel is opaque or it is refused: an erased or half-transparent pixel has none of the four colours
// to stand for, and taking it as colour 0, the colour that sprites leave see-through, would quietly
// blank a pixel of a background tile, where colour 0 is drawn like any other.
TColorGrid MatchedColors(const TSamples& samples, const spng_ihdr& header, const spng_trns* key,
                         const std::array<std::uint32_t, 4>& palette) {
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
            if (match == palette.end())
                throw TSheetError(PixelText(x, y) + " has colour " + colorText(pixel) +
                                  ", which is not one of the palette's four (" + PaletteText(palette) + ")");
            grid.Colors[std::size_t{y} * header.width + x] =
                static_cast<std::uint8_t>(match - palette.begin());
        }
    }
    return grid;
}

// The count that the sheet's writer recorded, when there is one and it is a plain decimal number.
bool TryRecordedCount(spng_ctx* context, std::size_t& count) {
    std::uint32_t texts = 0;
    const int status = spng_get_text(context, nullptr, &texts);
    if (status == SPNG_ECHUNKAVAIL) return false;
    // Text chunks may follow the image data, so this is where a file cut after its image shows.
    Check(status);
    std::vector<spng_text> chunks(texts);
    Check(spng_get_text(context, chunks.data(), &texts));
    for (const spng_text& chunk : chunks) {
        if (std::string_view(chunk.keyword) != TileCountKeyword) continue;
        const char* const end = chunk.text + chunk.length;
        const auto [stop, error] = std::from_chars(chunk.text, end, count);
        return error == std::errc{} && stop == end && chunk.length != 0;
    }
    return false;
}

std::size_t TilesTaken(const TBytes& cells, std::size_t recorded, bool haveRecord) {
    const std::size_t cellCount = cells.size() / PackedFormat::TileBytes;
    if (!haveRecord || recorded > cellCount) return cellCount;
    // A tile of colour 0 throughout is 16 zero bytes.
    const auto lastDrawn = std::find_if(cells.rbegin(), cells.rend(), [](std::uint8_t b) { return b != 0; });
    const std::size_t drawnCells =
        (static_cast<std::size_t>(cells.rend() - lastDrawn) + PackedFormat::TileBytes - 1) /
        PackedFormat::TileBytes;
    return std::max(recorded, drawnCells);
}

}  // namespace

TBytes ReadTileSheet(std::span<const std::uint8_t> pngBytes, const TSheetOptions& options,
                     std::size_t maxTiles) {
    if (!LooksLikePng(pngBytes)) throw TSheetError("not a PNG: it does not begin with the PNG signature");
    RefuseDamagedHeader(pngBytes);
    const TSpngContext context(spng_ctx_new(0));
    if (!context) throw TSheetError("the PNG cannot be read (out of memory)");
    Check(spng_set_png_buffer(context.get(), pngBytes.data(), pngBytes.size()));
    Check(spng_set_chunk_limits(context.get(), AncillaryLimit, AncillaryLimit));

    spng_ihdr header{};
    Check(spng_get_ihdr(context.get(), &header));
    const std::uint32_t cellHeight = options.Tall ? 2 * CellSide : CellSide;
    if (header.width % CellSide != 0 || header.height % cellHeight != 0)
        throw TSheetError("the sheet is " + std::to_string(header.width) + " x " +
                          std::to_string(header.height) +
                          " pixels, and a sheet's width must be a multiple of 8 and its height of " +
                          std::to_string(cellHeight) + (options.Tall ? " (the 8 x 16 layout)" : ""));
    // Both quotients are below 2^29, so their product cannot overflow; nor can the pixel count once
    // the cells are within the limit and the limit within what memory can address.
    const std::uint64_t cells = std::uint64_t{header.width / CellSide} * (header.height / CellSide);
    if (cells > maxTiles || cells > std::numeric_limits<std::size_t>::max() / (64 * 8))
        throw TSheetError("the sheet of " + std::to_string(header.width) + " x " +
                          std::to_string(header.height) + " pixels holds " + std::to_string(cells) +
                          " tiles, more than the " + std::to_string(maxTiles) + " that can be taken");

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
    std::size_t recorded = 0;
    const bool haveRecord = TryRecordedCount(context.get(), recorded);

    const TSamples samples(image, header, channels);
    const TColorGrid grid =
        header.color_type == SPNG_COLOR_TYPE_INDEXED
            ? IndexedColors(samples, header.width, header.height)
            : MatchedColors(samples, header, keyStatus == 0 ? &key : nullptr, options.Palette);
    TBytes tiles = TilesOfGrid(grid, options.Tall);
    tiles.resize(TilesTaken(tiles, recorded, haveRecord) * PackedFormat::TileBytes);
    return tiles;
}
