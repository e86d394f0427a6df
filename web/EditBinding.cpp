// Compress, an edited sheet or tiles put back into the image, and the patches of what changed.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <stdexcept>

#include "Codec.h"
#include "Crc32.h"
#include "ImageInsert.h"
#include "OffsetArgument.h"
#include "OffsetErrors.h"
#include "OffsetText.h"
#include "PackedFormat.h"
#include "Patch.h"
#include "PatchError.h"
#include "PngSheet.h"
#include "Report.h"
#include "Result.h"
#include "TileCountTexts.h"

namespace {

// How a refusal asks for a layout: by the view's Layout, where the command line names its option.
constexpr const char* LayoutAsked = "the layout ";

// What a sheet or tiles chosen in the page are: a sheet where they begin as a PNG, else tiles.
TPackedKind KindOf(std::span<const std::uint8_t> bytes, const char* name) {
    return PackedKindOf([&](std::size_t count) { return bytes.first(std::min(count, bytes.size())); }, true,
                        NamedAsPng(name), Quoted(name));
}

// A count typed as the command line takes it; empty: not given.
std::optional<std::uint32_t> CountGiven(const char* text, const char* what, std::uint32_t largest) {
    if (*text == '\0') return std::nullopt;
    const std::optional<std::uint32_t> value = CountOfText(text, largest);
    if (!value) throw std::invalid_argument(InvalidCountText(text, what, largest));
    return value;
}

// How the page reads a sheet: in the colours its view writes sheets with, as --palette gives them,
// and with --layout 8x16 where the view shows that layout. The view's 8 x 8 is the layout nothing
// was asked for, so that a sheet is read as the command line reads it without options: by the
// layout it records, or else by the tiles it replaces.
TSheetOptions SheetOptionsOf(const std::uint32_t* palette, int tall) {
    TSheetOptions options;
    std::copy(palette, palette + options.Palette.size(), options.Palette.begin());
    options.Layout8x16 = tall != 0;
    options.LayoutGiven = options.Layout8x16;
    return options;
}

}  // namespace

extern "C" {

// The packed stream of planar tiles. Numbers: its segments.
EMSCRIPTEN_KEEPALIVE int ZedrinCompress(const std::uint8_t* tiles, std::uint32_t size, int smallest) {
    try {
        TPacked packed =
            PackAlone(Given(tiles, size), smallest != 0 ? TPacking::Smallest : TPacking::Default);
        Result = {};
        Result.Numbers = {packed.Segments};
        Result.Bytes = std::move(packed.Stream);
        return 0;
    } catch (const std::exception& error) {
        return Refuse(error);
    }
}

// Compress of a file that the page was given, named name: a PNG sheet (read as the command line reads
// one with --palette of the four colours of palette, 0xRRGGBB, and --layout 8x16 where tall) or
// planar tiles, refused as zedrin compress refuses it. Bytes: the planar
// tiles, then the packed stream; numbers: the tiles' bytes, the stream's bytes, its segments, the
// tile count, the bytes left out after the last whole tile; text: the report, and a line "note: ..."
// of the bytes left out, if any.
EMSCRIPTEN_KEEPALIVE int ZedrinPack(const std::uint8_t* bytes, std::uint32_t size, int smallest,
                                    const char* name, const std::uint32_t* palette, int tall) {
    try {
        const std::span<const std::uint8_t> given = Given(bytes, size);
        const std::string title = Quoted(name);
        const TSheetOptions sheetOptions = SheetOptionsOf(palette, tall);
        TBytes tiles;
        std::string count;
        std::uint64_t rest = 0;
        if (KindOf(given, name) == TPackedKind::Sheet) {
            try {
                tiles = ReadTileSheet(given, sheetOptions, MaxSheetTiles);
            } catch (const TSheetError& error) {
                throw std::runtime_error(
                    SheetRefusalText(given, sheetOptions, title, error.what(), LayoutAsked));
            }
            count = CountedNoun(tiles.size() / PackedFormat::TileBytes, "tile");
        } else {
            rest = size % PackedFormat::TileBytes;
            tiles.assign(given.begin(), given.end() - static_cast<std::ptrdiff_t>(rest));
            count = WholeTilesText(size);
        }
        if (tiles.size() / PackedFormat::TileBytes > PackedFormat::MaxTiles)
            throw std::length_error(
                TooManyTilesText(title, count, PackedFormat::MaxTiles, "a packed stream carries at most"));
        CheckSomeWholeTile(tiles.size() + rest, title);
        TPacked packed = PackAlone(tiles, smallest != 0 ? TPacking::Smallest : TPacking::Default);
        Result = {};
        Result.Numbers = {static_cast<std::uint32_t>(tiles.size()),
                          static_cast<std::uint32_t>(packed.Stream.size()), packed.Segments,
                          static_cast<std::uint32_t>(tiles.size() / PackedFormat::TileBytes),
                          static_cast<std::uint32_t>(rest)};
        Result.Text = CompressReport(packed.Stream.size(),
                                     static_cast<std::uint32_t>(tiles.size() / PackedFormat::TileBytes),
                                     packed.Segments);
        if (rest != 0) Result.Text += "\nnote: " + LeftOutText(title, rest);
        Result.Bytes = std::move(tiles);
        Result.Bytes.insert(Result.Bytes.end(), packed.Stream.begin(), packed.Stream.end());
        return 0;
    } catch (const std::exception& error) {
        return Refuse(error);
    }
}

// The image imageName with the sheet or tiles of the file newName put back at offset, checked as
// zedrin insert checks it; room and fill as typed (empty: not given), newCount as --new-count, a
// sheet read as with --palette of the four colours of palette (0xRRGGBB) and --layout 8x16 where
// tall.
// Bytes: the new image; numbers: 1 where it is unchanged, the bytes it changes; text: the report,
// then a line "note: ..." for each note.
EMSCRIPTEN_KEEPALIVE int ZedrinInsert(const std::uint8_t* image, std::uint32_t size, std::uint32_t offset,
                                      const std::uint8_t* edited, std::uint32_t editedSize,
                                      const char* imageName, const char* newName, const char* room,
                                      const char* fill, int newCount, const std::uint32_t* palette,
                                      int tall) {
    try {
        TInsertOptions options;
        options.Room = CountGiven(room, "room", 0x7FFFFFFF);
        if (const std::optional<std::uint32_t> byte = CountGiven(fill, "fill byte", 255))
            options.Fill = static_cast<std::uint8_t>(*byte);
        options.NewCount = newCount != 0;
        options.Sheet = SheetOptionsOf(palette, tall);
        options.Names.Image = Quoted(imageName);
        options.Names.New = Quoted(newName);
        options.Names.CountOption = "Another tile count";
        options.Names.LayoutBefore = LayoutAsked;
        const std::span<const std::uint8_t> before = Given(image, size);
        CheckInsertOffset(size, offset, options.Names);
        TPackedInput packed;
        packed.Bytes = Given(edited, editedSize);
        packed.Kind = KindOf(packed.Bytes, newName);
        const TInsertResult result = InsertPacked(before, offset, packed, options);
        Result = {};
        Result.Numbers = {result.Unchanged ? 1u : 0u,
                          static_cast<std::uint32_t>(ChangedBytes(before, result.Image))};
        Result.Text = InsertReport(result, options);
        for (const std::string& note : result.Notes) Result.Text += "\nnote: " + note;
        Result.Bytes = result.Image;
        return 0;
    } catch (const std::exception& error) {
        return Refuse(error);
    }
}

// The patch that turns original into changed, an IPS or (bps) a BPS. Numbers: the CRC-32 of
// original and of changed, and the bytes of original that it changes.
EMSCRIPTEN_KEEPALIVE int ZedrinPatch(const std::uint8_t* original, std::uint32_t originalSize,
                                     const std::uint8_t* changed, std::uint32_t changedSize, int bps) {
    try {
        const std::span<const std::uint8_t> from = Given(original, originalSize);
        const std::span<const std::uint8_t> to = Given(changed, changedSize);
        TBytes patch = MakePatch(bps != 0 ? TPatchFormat::Bps : TPatchFormat::Ips, from, to);
        Result = {};
        Result.Numbers = {Crc32(from), Crc32(to), static_cast<std::uint32_t>(ChangedBytes(from, to))};
        Result.Bytes = std::move(patch);
        return 0;
    } catch (const std::exception& error) {
        return Refuse(error);
    }
}
// The CRC-32 of bytes. Numbers: it; text: as the patches' reports write it.
EMSCRIPTEN_KEEPALIVE int ZedrinCrc32(const std::uint8_t* bytes, std::uint32_t size) {
    Result = {};
    Result.Numbers = {Crc32(Given(bytes, size))};
    Result.Text = CrcText(Result.Numbers[0]);
    return 0;
}
}
