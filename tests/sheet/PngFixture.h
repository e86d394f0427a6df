// PNG files of any kind, written with the PNG library's encoder, as the sheet tests' fixtures.
#pragma once

#include <gtest/gtest.h>
#include <spng.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Bytes.h"

// Colour types by the PNG library's own codes, as an unnamed enum so that each converts to the
// std::uint8_t fields of TImage and TSave and can serve as a case label.
enum : std::uint8_t {
    Grey = SPNG_COLOR_TYPE_GRAYSCALE,
    Rgb = SPNG_COLOR_TYPE_TRUECOLOR,
    Indexed = SPNG_COLOR_TYPE_INDEXED,
    GreyAlpha = SPNG_COLOR_TYPE_GRAYSCALE_ALPHA,
    Rgba = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA,
};

// Samples a pixel takes: 4 for RGBA, 3 for RGB, 2 for grey with alpha, and 1 otherwise, which
// covers both grey and indexed, whose one sample is a palette index.
inline std::uint32_t ChannelsOf(std::uint8_t colorType) {
    return colorType == Rgba ? 4 : colorType == Rgb ? 3 : colorType == GreyAlpha ? 2 : 1;
}

// A PNG to be written by the library's encoder: samples as the PNG holds them, channels a pixel.
struct TImage {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint8_t ColorType = Indexed;
    std::uint8_t Depth = 8;
    // Adam7 interlacing changes only how the encoder lays out the file; Samples are still given as
    // plain rows.
    bool Interlaced = false;
    // One value a channel, pixel after pixel in row-major order, each below 2 to the power Depth;
    // Encode leaves zero any sample past the end of a shorter vector.
    std::vector<std::uint32_t> Samples;
    // Written as the tRNS chunk when present.
    std::optional<spng_trns> Key;
    // TileCount and Columns become text records with the keywords Tiles and Columns, in that
    // order, ahead of Texts.
    std::optional<std::string> TileCount;
    std::optional<std::string> Columns;
    std::vector<std::uint32_t> PaletteEntries;  // RRGGBB; none: a full palette whose red is the index
    std::vector<std::pair<std::string, std::string>> Texts;  // keyword and text, after those above
};

// Packs the samples into PNG rows, most significant bits first, hands the header, palette, key and
// texts to an encoder that writes into memory, and returns a copy of the file it made; a library
// failure fails the test through EXPECT rather than stopping it.
inline TBytes Encode(const TImage& image) {
    const std::uint32_t channels = ChannelsOf(image.ColorType);
    const std::size_t rowBits = std::size_t{image.Width} * channels * image.Depth;
    // Rows are whole bytes: a 12-pixel, 2-bit indexed row has 24 bits, so 3 bytes, and a 3-pixel
    // one has 6 bits, rounded up to 1 byte with its low bits left zero.
    const std::size_t rowBytes = (rowBits + 7) / 8;
    TBytes rows(rowBytes * image.Height, 0);
    for (std::size_t i = 0; i < image.Samples.size(); ++i) {
        // Sample i falls in row i / (Width * channels) at bit (i mod that) * Depth; for Width 16,
        // RGB at 8 bits, sample 50 is in row 1 at bit 16, so byte 2 of that row.
        const std::size_t row = i / (std::size_t{image.Width} * channels);
        const std::size_t bit = i % (std::size_t{image.Width} * channels) * image.Depth;
        std::uint8_t* at = rows.data() + row * rowBytes + bit / 8;
        const std::uint32_t sample = image.Samples[i];
        // At 16 bits each sample starts on a byte boundary and is copied whole; below 8 bits it is
        // shifted in from the byte's top, so at 2 bits and bit 2 the shift is 8 - 2 - 2 = 4,
        // filling bits 5 and 4, and ORing works because the rows start zeroed.
        if (image.Depth == 16) {
            const auto wide = static_cast<std::uint16_t>(sample);  // the encoder takes host order
            std::memcpy(at, &wide, 2);
        } else {
            *at |= static_cast<std::uint8_t>(sample << (8 - image.Depth - bit % 8));
        }
    }

    // The deleter frees the encoder on every way out of the function.
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(SPNG_CTX_ENCODER),
                                                                 spng_ctx_free);
    // Encoding into a buffer is what lets spng_get_png_buffer hand the file back below.
    spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = image.Width;
    header.height = image.Height;
    header.bit_depth = image.Depth;
    header.color_type = image.ColorType;
    header.interlace_method = image.Interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE;
    EXPECT_EQ(spng_set_ihdr(context.get(), &header), 0);
    if (image.ColorType == Indexed) {
        // A full palette, so that indices above 3 are valid PNG and only the sheet's rule refuses them.
        spng_plte palette{};
        // With no entries given, 1 << Depth entries: 4 at 2 bits, 256 at 8; entry i is i << 16, so
        // index 5 shows #050000.
        palette.n_entries = image.PaletteEntries.empty()
                                ? 1u << image.Depth
                                : static_cast<std::uint32_t>(image.PaletteEntries.size());
        for (std::uint32_t i = 0; i < palette.n_entries; ++i) {
            const std::uint32_t rgb = image.PaletteEntries.empty() ? i << 16 : image.PaletteEntries[i];
            palette.entries[i].red = static_cast<std::uint8_t>(rgb >> 16);
            palette.entries[i].green = static_cast<std::uint8_t>(rgb >> 8);
            palette.entries[i].blue = static_cast<std::uint8_t>(rgb);
        }
        EXPECT_EQ(spng_set_plte(context.get(), &palette), 0);
    }
    if (image.Key) {
        spng_trns key = *image.Key;  // the library takes it by a pointer to change
        EXPECT_EQ(spng_set_trns(context.get(), &key), 0);
    }
    // All records are gathered before any spng_text points into them, so no later insertion can
    // move the strings those pointers use, and they live until the encode has run.
    std::vector<std::pair<std::string, std::string>> records;
    if (image.TileCount) records.emplace_back("Tiles", *image.TileCount);
    if (image.Columns) records.emplace_back("Columns", *image.Columns);
    records.insert(records.end(), image.Texts.begin(), image.Texts.end());
    std::vector<spng_text> texts(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Copying at most one byte less than the keyword field leaves its last byte as the zero
        // the value-initialised vector gave it, so a long keyword is cut short, not left
        // unterminated.
        std::strncpy(texts[i].keyword, records[i].first.c_str(), sizeof texts[i].keyword - 1);
        texts[i].type = SPNG_TEXT;
        texts[i].length = records[i].second.size();
        texts[i].text = records[i].second.data();
    }
    // The text call is made only when there is some record.
    if (!texts.empty()) {
        EXPECT_EQ(spng_set_text(context.get(), texts.data(), static_cast<std::uint32_t>(texts.size())), 0);
    }
    // SPNG_FMT_PNG takes the rows in the PNG's own packed layout, as built above, and
    // SPNG_ENCODE_FINALIZE finishes the file so that the buffer can be taken.
    const int status =
        spng_encode_image(context.get(), rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    EXPECT_EQ(status, 0) << spng_strerror(status);
    std::size_t length = 0;
    int error = 0;
    // The buffer is the caller's once taken, so it is copied into a TBytes and released with
    // std::free.
    auto* png = static_cast<std::uint8_t*>(spng_get_png_buffer(context.get(), &length, &error));
    TBytes file(png, png + length);
    std::free(png);
    return file;
}

// A PNG as a paint program holds it once opened: colours, the palette it came with and its texts.
struct TPicture {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::vector<std::uint32_t> Rgb;      // RRGGBB, row-major
    std::vector<std::uint32_t> Palette;  // of an indexed PNG, as it was
    std::vector<std::pair<std::string, std::string>> Texts;
};

// Decodes any PNG to 8-bit RGB, one RRGGBB value a pixel, and keeps its palette and text records,
// as a paint program would show them.
inline TPicture Opened(const TBytes& png) {
    TPicture picture;
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(0), spng_ctx_free);
    spng_set_png_buffer(context.get(), png.data(), png.size());
    spng_ihdr header{};
    EXPECT_EQ(spng_get_ihdr(context.get(), &header), 0);
    picture.Width = header.width;
    picture.Height = header.height;
    std::size_t size = 0;
    // Asking the library for the decoded size sizes the buffer at 3 bytes a pixel, whatever the
    // PNG's own kind.
    spng_decoded_image_size(context.get(), SPNG_FMT_RGB8, &size);
    std::vector<std::uint8_t> rgb(size);
    EXPECT_EQ(spng_decode_image(context.get(), rgb.data(), size, SPNG_FMT_RGB8, 0), 0);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        picture.Rgb.push_back(std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
    spng_plte plte{};
    // A PNG without a palette leaves Palette empty.
    if (spng_get_plte(context.get(), &plte) == 0)
        for (std::uint32_t i = 0; i < plte.n_entries; ++i)
            picture.Palette.push_back(std::uint32_t{plte.entries[i].red} << 16 |
                                      std::uint32_t{plte.entries[i].green} << 8 | plte.entries[i].blue);
    std::uint32_t count = 0;
    // A null buffer asks only for the count; a PNG without text chunks makes the call fail and
    // leaves Texts empty.
    if (spng_get_text(context.get(), nullptr, &count) == 0) {
        std::vector<spng_text> texts(count);
        spng_get_text(context.get(), texts.data(), &count);
        for (const spng_text& text : texts)
            picture.Texts.emplace_back(text.keyword, std::string(text.text, text.length));
    }
    return picture;
}

// How a paint program saves a picture: its kind of PNG, for an indexed one the palette (none: the
// picture's colours in the order they first appear), and whether it keeps the texts.
struct TSave {
    std::uint8_t ColorType = Indexed;
    std::uint8_t Depth = 8;
    std::vector<std::uint32_t> Palette;
    bool KeepTexts = true;
};

// A grey PNG takes the red channel, as the picture is grey by then.
inline TBytes Saved(const TPicture& picture, const TSave& save) {
    // Builds a TImage from the picture's colours and encodes it, the way a paint program saves:
    // texts copied only when KeepTexts, alpha always opaque.
    TImage image;
    image.Width = picture.Width;
    image.Height = picture.Height;
    image.ColorType = save.ColorType;
    image.Depth = save.Depth;
    if (save.KeepTexts) image.Texts = picture.Texts;
    // top is the largest sample at the save's depth, and sample scales an 8-bit channel to it:
    // 0xAA stays 0xAA at 8 bits, becomes 0xAA * 15 / 255 = 10 at 4 bits, and 0xAA * 257 = 0xAAAA
    // at 16.
    const std::uint32_t top = (1u << save.Depth) - 1;
    const auto sample = [&](std::uint32_t channel) {
        return save.Depth == 16 ? channel * 257 : channel * top / 255;
    };
    if (save.ColorType == Indexed) {
        image.PaletteEntries = save.Palette;
        // Without a given palette the entries are the distinct colours in order of first
        // appearance, so the first pixel's colour is index 0.
        if (image.PaletteEntries.empty())
            for (const std::uint32_t rgb : picture.Rgb)
                if (std::find(image.PaletteEntries.begin(), image.PaletteEntries.end(), rgb) ==
                    image.PaletteEntries.end())
                    image.PaletteEntries.push_back(rgb);
    }
    for (const std::uint32_t rgb : picture.Rgb) {
        const std::uint32_t channels[3] = {rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF};
        switch (save.ColorType) {
            case Indexed:
                // A pixel's index is where its colour first stands in the palette; a colour the
                // given palette lacks gets the index one past its last entry.
                image.Samples.push_back(static_cast<std::uint32_t>(
                    std::find(image.PaletteEntries.begin(), image.PaletteEntries.end(), rgb) -
                    image.PaletteEntries.begin()));
                break;
            case Grey:
            case GreyAlpha:
                image.Samples.push_back(sample(channels[0]));
                break;
            default:
                for (const std::uint32_t channel : channels) image.Samples.push_back(sample(channel));
        }
        // Alpha, after the colour samples, is the depth's top value: fully opaque.
        if (save.ColorType == GreyAlpha || save.ColorType == Rgba) image.Samples.push_back(top);
    }
    return Encode(image);
}
