// Inserting through the library, as every front end does: each refusal is of its own kind and
// leaves the image given untouched; what goes in decodes back.
#include <gtest/gtest.h>

#include "CodecTestSupport.h"
#include "ErrorText.h"
#include "ImageInsert.h"
#include "PngSheet.h"
#include "SheetFixtures.h"
#include "StreamFixtures.h"
#include "StreamScanner.h"

namespace {

TInsertOptions WithRoom(std::uint64_t room, bool newCount = false) {
    TInsertOptions options;
    options.Room = room;
    options.NewCount = newCount;
    return options;
}

struct TImage {
    TBytes Bytes;
    TCodedStream Old;  // at $40
};

TImage ImageWithStream(std::uint32_t tiles, bool smallest = false, std::uint32_t seed = 3) {
    TTileGenerator generator(seed);
    TImage image{RandomBytes(0x400, 9), CodedStream(generator.PlanarTiles(tiles), smallest)};
    std::copy(image.Old.Packed.begin(), image.Old.Packed.end(), image.Bytes.begin() + 0x40);
    return image;
}

std::string HexOf(std::size_t offset) {
    char text[16];
    std::snprintf(text, sizeof text, "$%06zX", offset);
    return text;
}

TInsertRefusal RefusalOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const TInsertError& error) {
        return error.Kind;
    }
    ADD_FAILURE() << "not refused";
    return TInsertRefusal::Offset;
}

std::string MessageOf(const std::function<void()>& call) { return ErrorOf(call); }

TEST(ImageInsert, EachRefusalHasItsKind) {
    const TImage image = ImageWithStream(8);
    TTileGenerator generator(5);
    const TNewStream eight = NewStreamOfTiles(generator.PlanarTiles(8), "'new.chr'");
    const TNewStream nine = NewStreamOfTiles(generator.PlanarTiles(9), "'new.chr'");
    TBytes cut = eight.Stream;
    cut.pop_back();
    const struct {
        const char* Name;
        std::function<void()> Call;
        TInsertRefusal Kind;
    } cases[] = {
        {"offset", [&] { InsertStream(image.Bytes, 0x400, eight, {}); }, TInsertRefusal::Offset},
        {"room", [&] { InsertStream(image.Bytes, 0x40, eight, WithRoom(0x3C1)); }, TInsertRefusal::Room},
        {"too long", [&] { InsertStream(image.Bytes, 0x40, eight, WithRoom(2)); }, TInsertRefusal::TooLong},
        {"tile count", [&] { InsertStream(image.Bytes, 0x40, nine, WithRoom(0x3C0)); },
         TInsertRefusal::TileCount},
        {"cut short", [&] { NewStreamOfBytes(cut, "'cut.pk'"); }, TInsertRefusal::CutShort},
        {"too many", [&] { NewStreamOfTiles(TBytes(256 * 16), "'big.chr'"); }, TInsertRefusal::TooMany},
    };
    for (const auto& test : cases) {
        try {
            test.Call();
            ADD_FAILURE() << test.Name << ": not refused";
        } catch (const TInsertError& error) {
            EXPECT_EQ(error.Kind, test.Kind) << test.Name << ": " << error.what();
        }
    }
    // A room that ends at the very end of the image is within it; the tile count may change on purpose.
    const TInsertResult result = InsertStream(image.Bytes, 0x40, nine, WithRoom(0x3C0, true));
    EXPECT_TRUE(result.OldIsStream);
    EXPECT_EQ(result.OldTiles, 8u);
    EXPECT_EQ(result.Tiles, 9u);
    EXPECT_TRUE(StreamGivesBack(std::span(result.Image).subspan(0x40, nine.Stream.size()), nine.Tiles));
    EXPECT_TRUE(std::equal(image.Bytes.begin(), image.Bytes.begin() + 0x40, result.Image.begin()));
}

TEST(ImageInsert, BytesAfterTheStreamAreCountedAndLeftOut) {
    const TImage image = ImageWithStream(4);
    TBytes given = image.Old.Packed;
    given.insert(given.end(), {1, 2, 3});
    const TNewStream fresh = NewStreamOfBytes(given, "'x.pk'");
    EXPECT_EQ(fresh.Stream, image.Old.Packed);
    EXPECT_EQ(fresh.Rest, 3u);
    EXPECT_EQ(fresh.Tiles, image.Old.Tiles);
}

// The game reads the count of a stream of one tile as of any other: the old stream is judged with a
// least tile count of 1, and the check after writing holds the stream's length too, not only its tiles.
TEST(ImageInsert, JudgesTheOldStreamAtAnyCountAndChecksTheWholeStreamWritten) {
    for (const std::uint32_t oldCount : {1u, 2u, 3u}) {
        const TImage image = ImageWithStream(oldCount);
        TTileGenerator generator(7);
        const TNewStream other = NewStreamOfTiles(generator.PlanarTiles(oldCount + 1), "'new.chr'");
        EXPECT_EQ(RefusalOf([&] { InsertStream(image.Bytes, 0x40, other, WithRoom(0x100)); }),
                  TInsertRefusal::TileCount)
            << oldCount;
    }
    const TImage image = ImageWithStream(8);
    TTileGenerator generator(5);
    // A stream that holds a byte past its end: its tiles come back, but not as a stream of its length.
    TNewStream padded = NewStreamOfTiles(generator.PlanarTiles(8), "'new.chr'");
    padded.Stream.push_back(0);
    padded.Packed = false;
    EXPECT_EQ(RefusalOf([&] { InsertStream(image.Bytes, 0x40, padded, WithRoom(0x100)); }),
              TInsertRefusal::Decoding);
}

// Tiles equal to those at the offset leave the image byte for byte as it was, whatever form the
// stream there was packed in; a fill that changes the room is still written, the stream kept.
TEST(ImageInsert, AnUneditedRoundTripChangesNothing) {
    for (const bool smallest : {false, true}) {
        const TImage image = ImageWithStream(40, smallest, 11);
        const TNewStream same = NewStreamOfTiles(image.Old.Tiles, "'same.chr'");
        const TInsertResult result = InsertStream(image.Bytes, 0x40, same, {});
        EXPECT_TRUE(result.Unchanged) << smallest;
        EXPECT_EQ(result.Image, image.Bytes) << smallest;
        EXPECT_EQ(result.StreamBytes, image.Old.Packed.size()) << smallest;
    }
    const TImage image = ImageWithStream(8);
    TInsertOptions fill = WithRoom(image.Old.Packed.size() + 4);
    fill.Fill = 0xEA;
    const TInsertResult filled =
        InsertStream(image.Bytes, 0x40, NewStreamOfTiles(image.Old.Tiles, "'x'"), fill);
    EXPECT_FALSE(filled.Unchanged);
    TBytes expected = image.Bytes;
    std::fill_n(expected.begin() + 0x40 + static_cast<std::ptrdiff_t>(image.Old.Packed.size()), 4, 0xEA);
    EXPECT_EQ(filled.Image, expected);
}

// Edits of a stream in its own room: where the default cut is too long
// and the smallest one fits, the smallest is written and the result says why; asked for, it is
// written where the default one fits too. A stream given as it is has no other form.
TEST(ImageInsert, TakesTheSmallestFormWhereTheDefaultOneDoesNotFit) {
    const TImage image = ImageWithStream(60, false, 13);
    const std::uint64_t room = image.Old.Packed.size();
    int fallbacks = 0;
    for (std::size_t at = 0; at < image.Old.Tiles.size() && fallbacks < 3; ++at) {
        TBytes edited = image.Old.Tiles;
        edited[at] ^= 0x80;
        const TNewStream fresh = NewStreamOfTiles(edited, "'e.chr'");
        const TBytes smallest = CodedStream(edited, true).Packed;
        if (fresh.Stream.size() <= room || smallest.size() > room) continue;
        ++fallbacks;
        const TInsertResult result = InsertStream(image.Bytes, 0x40, fresh, {});
        EXPECT_TRUE(result.Smallest);
        EXPECT_EQ(result.DefaultTooLong, fresh.Stream.size() - room);
        EXPECT_TRUE(std::equal(smallest.begin(), smallest.end(), result.Image.begin() + 0x40)) << at;
    }
    EXPECT_GT(fallbacks, 0) << "no edit of the fixture needs the smallest form";

    const TImage roomy = ImageWithStream(60, false, 13);
    TBytes edited = roomy.Old.Tiles;
    edited[5] ^= 0x01;
    TInsertOptions asked = WithRoom(0x3C0);
    asked.Smallest = true;
    const TInsertResult result = InsertStream(roomy.Bytes, 0x40, NewStreamOfTiles(edited, "'e.chr'"), asked);
    EXPECT_TRUE(result.Smallest);
    EXPECT_FALSE(result.DefaultTooLong);
    EXPECT_EQ(result.StreamBytes, CodedStream(edited, true).Packed.size());
    asked.Names.SmallestOption = "--smallest";
    asked.Names.New = "'e.pk'";
    EXPECT_EQ(MessageOf([&] {
                  InsertStream(roomy.Bytes, 0x40,
                               NewStreamOfBytes(CodedStream(edited, false).Packed, "'e.pk'"), asked);
              }),
              "--smallest packs tiles, and 'e.pk' is a packed stream, written as it is; nothing was written");
}

// Two streams one after the other: a room at the first that reaches into the second, or one at an
// offset inside the first, writes into a stream that the scan lists, unless asked to.
TEST(ImageInsert, TheRoomReachesIntoNoOtherStream) {
    TTileGenerator generator(21);
    const TCodedStream first = CodedStream(generator.PlanarTiles(12), false);
    const TCodedStream second = CodedStream(generator.PlanarTiles(12), false);
    TBytes image(0x300, 0);
    std::copy(first.Packed.begin(), first.Packed.end(), image.begin() + 0x100);
    const std::size_t next = 0x100 + first.Packed.size();
    std::copy(second.Packed.begin(), second.Packed.end(), image.begin() + static_cast<std::ptrdiff_t>(next));
    ASSERT_EQ(ScanImage(image, {}).size(), 2u);
    // An edit that the first stream's own room takes.
    TNewStream fresh;
    for (std::size_t at = 0; fresh.Stream.empty() || fresh.Stream.size() > first.Packed.size(); ++at) {
        TBytes edited = first.Tiles;
        edited[at] ^= 0x80;
        fresh = NewStreamOfTiles(edited, "'e.chr'");
    }

    TInsertOptions options = WithRoom(first.Packed.size() + 1);
    options.Names.Image = "'game.nes'";
    options.Names.OverStreamsOption = "--over-streams";
    EXPECT_EQ(MessageOf([&] { InsertStream(image, 0x100, fresh, options); }),
              "the room of " + std::to_string(first.Packed.size() + 1) +
                  " bytes at $000100 reaches into the stream at " + HexOf(next) + " (12 tiles, " +
                  std::to_string(second.Packed.size()) +
                  " bytes) that zedrin scan lists in 'game.nes'; nothing was written (--over-streams writes "
                  "over it)");
    // The room that ends where the next stream begins is the stream's own.
    EXPECT_NO_THROW(InsertStream(image, 0x100, fresh, WithRoom(first.Packed.size())));
    const TNewStream small = NewStreamOfTiles(TBytes(16, 0), "'z.chr'");
    EXPECT_EQ(RefusalOf([&] { InsertStream(image, 0x104, small, WithRoom(4, true)); }),
              TInsertRefusal::OtherStream);
    // A stream that shares bytes with the one at the offset is said to: one of them is chance bytes.
    EXPECT_NE(
        MessageOf([&] { InsertStream(image, 0x104, small, WithRoom(4, true)); })
            .find("reaches into the stream at $000100 (12 tiles, " + std::to_string(first.Packed.size()) +
                  " bytes) that zedrin scan lists in the image, and which shares bytes with the stream at "
                  "$000104: the bytes of one of the two are there by chance; nothing was written"),
        std::string::npos);
    options.OverStreams = true;
    const TInsertResult over = InsertStream(image, 0x100, fresh, options);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 0x100, over.Image.begin()));
}

// A sheet that records no layout (a paint program dropped its text chunks), 8 tiles in 4 cells a
// row: read in the layout in which more of the tiles it replaces come back in place; where both
// readings give as many (every tile recoloured: 0 = 0), or the 8 x 16 one gives more, it asks.
TEST(ImageInsert, ASheetThatRecordsNoLayoutIsReadAsTheOldTilesShowOrRefused) {
    const TImage image = ImageWithStream(8);
    const auto sheet = [](const TBytes& tiles, bool tall) {
        TSheetOptions options;
        options.Columns = 4;
        options.Layout8x16 = tall;
        return WithoutTextChunks(WriteTileSheet(tiles, options));
    };
    TBytes oneEdited = image.Old.Tiles;
    oneEdited[3] ^= 0x10;
    TBytes inverted = image.Old.Tiles;
    for (std::uint8_t& byte : inverted) byte ^= 0xFF;
    const TBytes alike(8 * 16, 0x5A);  // the same in either reading
    const struct {
        const char* Name;
        TBytes Png;
        std::optional<TInsertRefusal> Refusal;
        TBytes Tiles;  // where taken
    } cases[] = {
        {"8 x 8, one tile edited", sheet(oneEdited, false), std::nullopt, oneEdited},
        {"8 x 16, one tile edited", sheet(oneEdited, true), TInsertRefusal::Layout, {}},
        {"8 x 16, every tile recoloured", sheet(inverted, true), TInsertRefusal::Layout, {}},
        {"8 x 8, every tile recoloured", sheet(inverted, false), TInsertRefusal::Layout, {}},
        {"alike in both readings", sheet(alike, true), std::nullopt, alike},
    };
    for (const auto& test : cases) {
        TInsertOptions options = WithRoom(0x300);
        const TPackedInput packed{TPackedKind::Sheet, test.Png, false};
        if (test.Refusal) {
            EXPECT_EQ(RefusalOf([&] { InsertPacked(image.Bytes, 0x40, packed, options); }), *test.Refusal)
                << test.Name;
            continue;
        }
        const TInsertResult result = InsertPacked(image.Bytes, 0x40, packed, options);
        EXPECT_TRUE(StreamGivesBack(std::span(result.Image).subspan(0x40, result.StreamBytes), test.Tiles))
            << test.Name;
    }
    TInsertOptions python = WithRoom(0x300);
    python.Names.New = "the buffer";
    python.Names.LayoutBefore = "layout='";
    python.Names.LayoutAfter = "'";
    EXPECT_EQ(
        MessageOf([&] {
            InsertPacked(image.Bytes, 0x40, {TPackedKind::Sheet, sheet(inverted, true), false}, python);
        }),
        "the buffer records no layout (its text chunks are gone, as some paint programs drop them), and it "
        "gives other tiles in the 8 x 16 layout than in the 8 x 8 one, while 0 tiles of the stream at "
        "$000040 come back in place either way: give layout='8x8' or layout='8x16', as it was written; "
        "nothing was written");
    // Given, the layout is taken; a sheet that records another refuses it.
    python.Sheet.Layout8x16 = python.Sheet.LayoutGiven = true;
    const TInsertResult given =
        InsertPacked(image.Bytes, 0x40, {TPackedKind::Sheet, sheet(inverted, true), false}, python);
    EXPECT_TRUE(StreamGivesBack(std::span(given.Image).subspan(0x40, given.StreamBytes), inverted));
    TSheetOptions recorded;
    recorded.Columns = 4;
    EXPECT_EQ(RefusalOf([&] {
                  InsertPacked(image.Bytes, 0x40,
                               {TPackedKind::Sheet, WriteTileSheet(inverted, recorded), false}, python);
              }),
              TInsertRefusal::Sheet);
}

// PACKED is told by its first bytes: a PNG whatever its name, a PNG damaged in transfer refused
// wherever PACKED may be a sheet, a name that promises a PNG kept to its word.
TEST(ImageInsert, PackedIsToldByItsFirstBytes) {
    const TBytes png = WriteTileSheet(TBytes(16, 0), {});
    const auto damaged = [&](const std::string& start) {
        TBytes bytes(start.begin(), start.end());
        bytes.insert(bytes.end(), png.begin() + 8, png.end());
        return bytes;
    };
    const TBytes stream = CodedStream(TBytes(32, 0), false).Packed;
    const struct {
        const char* Name;
        TBytes Bytes;
        bool Tiles;
        bool NamedAsPng;
        std::optional<TPackedKind> Kind;  // none: refused
    } cases[] = {
        {"a sheet", png, false, false, TPackedKind::Sheet},
        {"a sheet given as tiles", png, true, false, TPackedKind::Sheet},
        {"a stream", stream, false, false, TPackedKind::Stream},
        {"tiles", TBytes(32, 0x89), true, false, TPackedKind::Tiles},
        {"line ends made LF", damaged("\x89PNG\n\x1a\n"), false, false, std::nullopt},
        {"line ends made CR LF", damaged("\x89PNG\r\r\n\x1a\r\n"), false, false, std::nullopt},
        {"top bit cleared", damaged(std::string("\x09PNG\r\n\x1a\n")), true, false, std::nullopt},
        {"a stream named .png", stream, false, true, std::nullopt},
        {"empty", {}, false, false, TPackedKind::Stream},
    };
    for (const auto& test : cases) {
        const auto peek = [&](std::size_t count) {
            return std::span<const std::uint8_t>(test.Bytes).first(std::min(count, test.Bytes.size()));
        };
        try {
            const TPackedKind kind = PackedKindOf(peek, test.Tiles, test.NamedAsPng, "'x.png'");
            EXPECT_EQ(std::optional(kind), test.Kind) << test.Name;
        } catch (const TInsertError& error) {
            EXPECT_FALSE(test.Kind) << test.Name << ": " << error.what();
            EXPECT_EQ(error.Kind, TInsertRefusal::NotPng) << test.Name;
            EXPECT_EQ(std::string(error.what()).rfind("'x.png' does not begin with the PNG signature", 0), 0u)
                << test.Name;
        }
    }
}

}  // namespace
