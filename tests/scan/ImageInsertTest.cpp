// Inserting through the library, as every front end does: each refusal is of its own kind and
// leaves the image given untouched; what goes in decodes back.
#include <gtest/gtest.h>

#include "CodecTestSupport.h"
#include "ImageInsert.h"
#include "StreamFixtures.h"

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

TImage ImageWithStream(std::uint32_t tiles) {
    TTileGenerator generator(3);
    TImage image{RandomBytes(0x400, 9), CodedStream(generator.PlanarTiles(tiles), false)};
    std::copy(image.Old.Packed.begin(), image.Old.Packed.end(), image.Bytes.begin() + 0x40);
    return image;
}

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

}  // namespace
