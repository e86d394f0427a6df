// zedrin insert, and the whole round trip it ends: decompress with a sheet, edit a pixel, pack the
// sheet, put it back, decompress again.
#include <sys/stat.h>

#include "CliTestSupport.h"
#include "PackedFormat.h"
#include "PngSheet.h"
#include "StreamFixtures.h"

namespace {

namespace fs = std::filesystem;

// Byte i is i*7 + i/16, cut to 8 bits, so byte j of tile k is 113k + 7j mod 256. Because 113 is
// odd, no two of up to 256 tiles are alike. Byte 16, the first of tile 1, is 113.
TBytes NumberedTiles(std::size_t n) {
    TBytes tiles(16 * n);
    for (std::size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<std::uint8_t>(i * 7 + i / 16);
    return tiles;
}

// Packs the tiles with the compress command: they are written to scratch first and the stream is
// read from standard output. Scratch is left for the caller to remove.
TBytes Packed(const TBytes& tiles, const fs::path& scratch) {
    WriteFile(scratch, tiles);
    const TRun run = RunCli({"compress", scratch.string(), "-o", "-"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    return AsBytes(run.Out);
}

// The length that the stream at offset declares, clipped to the bytes left in the image: a 5-byte
// stream at 0x3FE of a 0x400-byte image gives 2.
std::uint32_t StreamLengthAt(const TBytes& image, std::size_t offset) {
    const TDecodedStream decoded = DecodeAlone(std::span(image).subspan(offset));
    return std::min<std::uint32_t>(decoded.Length, static_cast<std::uint32_t>(image.size() - offset));
}

// The round trip on image at offset; every byte of the image but the new stream's must stay.
void ExpectRoundTrip(const fs::path& dir, const fs::path& original, std::uint32_t offset) {
    const fs::path image = dir / "image.bin";
    // Works on a copy with owner read and write only. This leaves the original untouched and lets
    // the later check see that insert kept those permissions.
    fs::copy_file(original, image, fs::copy_options::overwrite_existing);
    fs::permissions(image, fs::perms::owner_read | fs::perms::owner_write);
    TBytes before = ReadFile(image);
    const std::string at = std::to_string(offset);
    const std::string name = original.filename().string() + " at " + at;

    // The tiles come out twice, as raw bytes and as a PNG sheet. The sheet must read back to the
    // same bytes before it is edited.
    const TRun out = RunCli({"decompress", image.string(), "-s", at, "-o", (dir / "t.chr").string(), "--png",
                             (dir / "t.png").string()});
    ASSERT_EQ(out.Status, 0) << name << ": " << out.Err;
    TBytes tiles = ReadTileSheet(ReadFile(dir / "t.png"), {}, 4096);
    ASSERT_EQ(tiles, ReadFile(dir / "t.chr")) << name;
    ASSERT_FALSE(tiles.empty()) << name;
    tiles[tiles.size() - 16] ^= 0x80;  // the top left pixel of the last tile, low plane
    WriteFile(dir / "edited.png", WriteTileSheet(tiles, {}));

    const TRun packed =
        RunCli({"compress", (dir / "edited.png").string(), "--verify", "-o", (dir / "new.pk").string()});
    ASSERT_EQ(packed.Status, 0) << name << ": " << packed.Err;
    const std::uintmax_t length = fs::file_size(dir / "new.pk");
    std::vector<std::string> insert = {"insert", image.string(), "-s", at, (dir / "new.pk").string()};
    // The room defaults to the old stream's length; the refusal of a one-byte room at $300 below
    // shows this. A longer new stream needs --room set to its own length.
    if (length > StreamLengthAt(before, offset))
        insert.insert(insert.end(), {"--room", std::to_string(length)});
    const TRun inserted = RunCli(insert);
    ASSERT_EQ(inserted.Status, 0) << name << ": " << inserted.Err;

    const TRun back = RunCli({"decompress", image.string(), "-s", at, "-o", (dir / "back.chr").string()});
    ASSERT_EQ(back.Status, 0) << name << ": " << back.Err;
    EXPECT_EQ(ReadFile(dir / "back.chr"), tiles) << name;
    TBytes after = ReadFile(image);
    ASSERT_EQ(after.size(), before.size()) << name;
    const TBytes stream = ReadFile(dir / "new.pk");
    // The new stream's bytes must sit at offset. Once they are also copied into before, the two
    // whole images must match, which is how any other changed byte is caught.
    EXPECT_TRUE(std::equal(stream.begin(), stream.end(), after.begin() + offset)) << name;
    std::copy(stream.begin(), stream.end(), before.begin() + offset);
    EXPECT_EQ(after, before) << name << ": a byte outside the new stream changed";
    // insert keeps the file mode it found.
    EXPECT_EQ(fs::status(image).permissions(), fs::perms::owner_read | fs::perms::owner_write) << name;

    // The sheet itself, given as PACKED, gives the same image.
    fs::copy_file(original, image, fs::copy_options::overwrite_existing);
    // Index 4 is PACKED in the insert arguments, and the edited sheet takes its place. -o sends
    // the result to another file, so the restored image must still equal the original.
    insert[4] = (dir / "edited.png").string();
    insert.insert(insert.end(), {"-o", (dir / "from-sheet.bin").string()});
    ASSERT_EQ(RunCli(insert).Status, 0) << name;
    EXPECT_EQ(ReadFile(dir / "from-sheet.bin"), after) << name;
    EXPECT_EQ(ReadFile(image), ReadFile(original)) << name << ": -o left the image alone";
}

class InsertCommand : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        Image = Dir / "img.bin";
        // A 0x400-byte image filled with i*13, holding a 6-tile stream at 0x100 and, at 0x300, a
        // one-byte stream of no tiles that later cases use as a one-byte room.
        TBytes bytes(0x400);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13);
        const TBytes stream = Packed(NumberedTiles(6), Dir / "scratch.chr");
        std::copy(stream.begin(), stream.end(), bytes.begin() + 0x100);
        bytes[0x300] = 0;  // a stream of no tiles, one byte long
        WriteFile(Image, bytes);
        // The scratch file is removed so that it is not counted among the files a test expects.
        fs::remove(Dir / "scratch.chr");
    }
    fs::path Image;
};

TEST_F(InsertCommand, RoundTripOnAGeneratedImage) { ExpectRoundTrip(Dir, Image, 0x100); }

TEST_F(InsertCommand, RoundTripOnRealImages) {
    const fs::path roms = CorpusDir() / "rom";
    // Without the corpus folder the test is skipped, not failed.
    if (!fs::is_directory(roms)) GTEST_SKIP() << "no corpus at " << roms;
    for (const auto& entry : fs::directory_iterator(roms)) {
        // Where the first stream of at least one tile begins, from $4400 on or else after the header:
        // any bytes are a stream.
        const TBytes image = ReadFile(entry.path());
        const auto nonZero = [](std::uint8_t b) { return b != 0; };
        // Searching from $4400 past the end of a shorter image is not guarded here; each image is
        // expected to reach that far.
        auto first = std::find_if(image.begin() + 0x4400, image.end(), nonZero);
        if (first == image.end()) first = std::find_if(image.begin() + 0x10, image.end(), nonZero);
        ASSERT_NE(first, image.end()) << entry.path();
        // Each image gets a fresh work folder, removed afterwards, so one image's files never
        // stand in for the next one's.
        fs::create_directory(Dir / "work");
        ExpectRoundTrip(Dir / "work", entry.path(), static_cast<std::uint32_t>(first - image.begin()));
        fs::remove_all(Dir / "work");
    }
}

// The README's script of the round trip, so that it stays one that works.
TEST_F(InsertCommand, TheRoundTripScriptWorks) {
    // The script is found relative to this source file.
    const fs::path script = fs::path(__FILE__).parent_path() / ".." / ".." / "docs" / "round-trip.sh";
    // ZEDRIN points the script at the binary under test and ROOM gives the room. Its arguments are
    // the image, the offset and the output file.
    const TRun run =
        RunShell("ZEDRIN=\"$Z\" ROOM=300 sh '" + script.string() + "' img.bin '$100' out.bin", Dir);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("round-trip: out.bin holds the edited tiles at $100; nothing else changed"),
              std::string::npos)
        << run.Out;
    EXPECT_NE(ReadFile(Dir / "out.bin"), ReadFile(Image));

    // A room that reaches into the stream that follows is refused, and nothing is written.
    TBytes two = ReadFile(Image);
    // The first stream's length. A second stream of 8 tiles is laid right after it, at 0x100 +
    // first.
    const std::size_t first = StreamLengthAt(two, 0x100);
    TBytes more = NumberedTiles(8);
    more[0] ^= 0xFF;
    const TBytes next = Packed(more, Dir / "next.chr");
    std::copy(next.begin(), next.end(), two.begin() + 0x100 + static_cast<std::ptrdiff_t>(first));
    WriteFile(Dir / "two.bin", two);
    // A room one byte longer than the first stream overlaps the second stream's first byte. It
    // must be refused with that offset named, and no output file may be left.
    const TRun over = RunShell("ZEDRIN=\"$Z\" ROOM=" + std::to_string(first + 1) + " sh '" + script.string() +
                                   "' two.bin '$100' over.bin",
                               Dir);
    EXPECT_NE(over.Status, 0);
    EXPECT_NE(over.Err.find("reaches into the stream at " + HexOffset(0x100 + first)), std::string::npos)
        << over.Err;
    EXPECT_FALSE(fs::exists(Dir / "over.bin"));
}

TEST_F(InsertCommand, FillsTheRestOfTheRoomOnlyWhenAsked) {
    // A room of 10 at $100 for this 4-byte stream leaves 6 bytes, $104 to $109, which --fill sets
    // and are otherwise kept. --new-count is needed because 1 tile replaces 6, and -o leaves the
    // image itself unchanged.
    const TBytes stream = Packed(TBytes(16, 0), Dir / "zero.chr");  // 4 bytes
    WriteFile(Dir / "new.pk", stream);
    const TBytes before = ReadFile(Image);
    for (const bool fill : {false, true}) {
        std::vector<std::string> args = {
            "insert", Image.string(), "-s",          "$100", (Dir / "new.pk").string(),
            "--room", "10",           "--new-count", "-o",   (Dir / "out.bin").string()};
        if (fill) args.insert(args.end(), {"--fill", "$EA"});
        const TRun run = RunCli(args);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, std::string("Inserted 4 bytes, 1 tile, at $000100 - $000103 of '") +
                               (Dir / "out.bin").string() + "'; room 10 bytes, 6 bytes after it " +
                               (fill ? "set to $EA" : "left as they were") + "\n");
        TBytes expected = before;
        std::copy(stream.begin(), stream.end(), expected.begin() + 0x100);
        if (fill) std::fill(expected.begin() + 0x104, expected.begin() + 0x10A, 0xEA);
        EXPECT_EQ(ReadFile(Dir / "out.bin"), expected) << fill;
    }
    EXPECT_EQ(ReadFile(Image), before);
}

TEST_F(InsertCommand, PlanarTilesAndStandardInput) {
    const TBytes tiles = NumberedTiles(3);
    // --tiles - reads planar tiles from standard input, and -q silences the report, so standard
    // output stays empty.
    const TRun run =
        RunCli({"insert", Image.string(), "-s", "$100", "--tiles", "-", "-q", "--new-count"}, AsText(tiles));
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    const TRun back = RunCli({"decompress", Image.string(), "-s", "$100", "-o", "-", "-q"});
    EXPECT_EQ(AsBytes(back.Out), tiles);
}

TEST_F(InsertCommand, RefusalsLeaveTheImageAsItWas) {
    const TBytes big = Packed(NumberedTiles(20), Dir / "big.chr");
    WriteFile(Dir / "big.pk", big);
    // The first three bytes of a packed stream, so the file ends before the stream does.
    WriteFile(Dir / "cut.pk", TBytes(big.begin(), big.begin() + 3));
    WriteFile(Dir / "256.chr", NumberedTiles(256));
    fs::create_directory(Dir / "folder");
    // A sheet whose line ends a text-mode transfer changed from CR LF to LF.
    TBytes damaged = WriteTileSheet(NumberedTiles(6), {});
    damaged.erase(damaged.begin() + 4);
    WriteFile(Dir / "damaged.png", damaged);
    // A packed stream saved under a .png name.
    WriteFile(Dir / "stream.png", big);
    const std::string image = Image.string(), pk = (Dir / "big.pk").string();
    const std::string damagedPng = (Dir / "damaged.png").string(), streamPng = (Dir / "stream.png").string();
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        int Status;
        std::string Err;  // its start
    } cases[] = {
        {"too long for the room",
         {"insert", image, "-s", "$300", pk},
         1,
         "zedrin: the new stream is " + std::to_string(big.size() - 1) +
             " bytes too long for the room of 1 byte at $000300; nothing was written\n"},
        {"room past the end",
         {"insert", image, "-s", "$300", pk, "--room", "257"},
         1,
         "zedrin: a room of 257 bytes at $000300 runs past the end of '" + image + "' (1024 bytes)\n"},
        {"offset outside",
         {"insert", image, "-s", "1024", pk},
         1,
         "zedrin: offset 1024 lies outside '" + image + "' (1024 bytes)\n"},
        {"offset that reads as negative",
         {"insert", image, "-s", "$FFFFFFFF", pk},
         1,
         "zedrin: offset $FFFFFFFF is beyond the largest offset, $7FFFFFFF\n"},
        {"bad fill",
         {"insert", image, "-s", "$300", pk, "--fill", "256"},
         1,
         "zedrin: invalid fill byte '256'"},
        {"stream cut short",
         {"insert", image, "-s", "$100", (Dir / "cut.pk").string(), "--room", "500"},
         1,
         "zedrin: '" + (Dir / "cut.pk").string() + "' ends "},
        {"too many tiles",
         {"insert", image, "-s", "$100", "--tiles", (Dir / "256.chr").string()},
         1,
         "zedrin: '" + (Dir / "256.chr").string() + "' holds 256 whole tiles"},
        {"packed missing",
         {"insert", image, "-s", "$100", (Dir / "none.pk").string()},
         3,
         "zedrin: cannot open '" + (Dir / "none.pk").string() + "': No such file or directory\n"},
        {"image a folder",
         {"insert", (Dir / "folder").string(), "-s", "0", pk},
         3,
         "zedrin: '" + (Dir / "folder").string() +
             "' is not a regular file; insert rewrites an image and needs one\n"},
        {"image a device",
         {"insert", "/dev/zero", "-s", "0", pk},
         3,
         "zedrin: '/dev/zero' is not a regular file"},
        {"image from standard input", {"insert", "-", "-s", "0", pk}, 3, "zedrin: '-' is not a regular file"},
        {"output in a folder that does not exist",
         {"insert", image, "-s", "$100", pk, "--room", "600", "--new-count", "-o",
          (Dir / "no" / "out.bin").string()},
         3,
         "zedrin: cannot create '" + (Dir / "no" / "out.bin").string() + "': "},
        {"output onto a full disk",
         {"insert", image, "-s", "$100", pk, "--room", "600", "--new-count", "-o", "/dev/full"},
         3,
         "zedrin: cannot write '/dev/full': No space left on device\n"},
        {"no offset", {"insert", image, pk}, 2, "zedrin: insert: --offset is required"},
        {"empty room",
         {"insert", image, "-s", "$100", pk, "--room", ""},
         2,
         "zedrin: insert: --room: an empty value; try 'zedrin insert --help'\n"},
        {"empty fill",
         {"insert", image, "-s", "$100", pk, "--room", "600", "--fill", ""},
         2,
         "zedrin: insert: --fill: an empty value; try 'zedrin insert --help'\n"},
        {"output onto PACKED",
         {"insert", image, "-s", "$100", pk, "--room", "600", "--new-count", "-o", pk},
         3,
         "zedrin: cannot create '" + pk + "': it is the input file '" + pk + "'\n"},
        {"a sheet damaged in transfer",
         {"insert", image, "-s", "$100", damagedPng, "--room", "600", "--new-count"},
         1,
         "zedrin: '" + damagedPng + "' does not begin with the PNG signature: "},
        {"a stream named as a sheet",
         {"insert", image, "-s", "$100", streamPng, "--room", "600", "--new-count"},
         1,
         "zedrin: '" + streamPng +
             "' does not begin with the PNG signature, so it is no PNG; nor is it taken as a packed "
             "stream\n"},
        {"the smallest form of a stream",
         {"insert", image, "-s", "$100", pk, "--room", "600", "--new-count", "--smallest"},
         1,
         "zedrin: --smallest packs tiles, and '" + pk +
             "' is a packed stream, written as it is; nothing was written\n"},
        {"a room into the stream that follows",
         {"insert", image, "-s", "$F0", pk, "--room", "$310", "--new-count"},
         1,
         "zedrin: the room of 784 bytes at $0000F0 reaches into the stream at $000100 (6 tiles, "},
        {"another tile count",
         {"insert", image, "-s", "$100", pk, "--room", "600"},
         1,
         "zedrin: '" + pk + "' gives 20 tiles, and the stream it would replace at $000100 of '" + image +
             "' holds 6 tiles: the game reads 6 tiles there, as that stream says; nothing was written "
             "(--new-count writes another count)\n"},
    };
    const TBytes before = ReadFile(Image);
    // The folder's entries are counted before the runs, so a file that a refused run leaves behind
    // is caught.
    const auto files = std::distance(fs::directory_iterator(Dir), {});
    for (const auto& test : cases) {
        const TRun run = RunCli(test.Args);
        EXPECT_EQ(run.Status, test.Status) << test.Name << ": " << run.Err;
        // rfind at position 0 matches only at the start, so Err is checked as a prefix of the
        // error text.
        EXPECT_EQ(run.Err.rfind(test.Err, 0), 0u) << test.Name << ": " << run.Err;
        EXPECT_EQ(run.Out, "") << test.Name;
        // Every refusal must leave the image byte for byte as it was and print nothing on standard
        // output.
        EXPECT_EQ(ReadFile(Image), before) << test.Name;
        EXPECT_EQ(std::distance(fs::directory_iterator(Dir), {}), files) << test.Name << ": a file was left";
    }
}

// A stream of the same count goes in without a word; where the bytes at OFFSET are no stream, a
// note says that no count was there to keep; a room may end exactly at the end of the image.
TEST_F(InsertCommand, KeepsTheTileCountOrSaysThatThereWasNone) {
    // six.pk holds 12 tiles; six.chr holds 6 tiles with the first byte flipped, so they differ
    // from the 6 stored at $100.
    WriteFile(Dir / "six.pk", Packed(NumberedTiles(12), Dir / "s.chr"));
    TBytes six = NumberedTiles(6);
    six[0] ^= 0xFF;
    WriteFile(Dir / "six.chr", six);
    const std::string image = Image.string();
    const TRun same =
        RunCli({"insert", image, "-s", "$100", "--tiles", (Dir / "six.chr").string(), "--room", "400", "-q"});
    EXPECT_EQ(same.Status, 0) << same.Err;
    EXPECT_EQ(same.Err, "");
    // $300 plus 256 is 0x400, the image's size, so the room ends exactly at the end. The byte
    // there is the fixture's stream of no tiles, which breaks rule 1, so the note says the count
    // was compared with nothing.
    const TRun atEnd =
        RunCli({"insert", image, "-s", "$300", (Dir / "six.pk").string(), "--room", "256", "-q"});
    EXPECT_EQ(atEnd.Status, 0) << atEnd.Err;
    EXPECT_EQ(atEnd.Err, "zedrin: note: the bytes at $000300 of '" + image +
                             "' are no packed stream by the rules of zedrin scan (they break rule 1), so the "
                             "new tile count was compared with nothing\n");
    const TRun back = RunCli({"decompress", image, "-s", "$300", "-o", "-", "-q"});
    EXPECT_EQ(AsBytes(back.Out), NumberedTiles(12));
}

// A sheet of the 8 x 16 layout that lost its record of it reads as 8 x 8, which would scramble
// every tile pair: the tiles it replaces show its layout, and insert asks for it.
TEST_F(InsertCommand, AsksForTheLayoutThatTheTilesItReplacesShow) {
    const std::string image = Image.string();
    WriteFile(Dir / "s.pk", Packed(NumberedTiles(32), Dir / "s.chr"));
    // A 32-tile stream replaces the one at $100. A room of 768 runs to the end of the 0x400-byte
    // image.
    ASSERT_EQ(
        RunCli({"insert", image, "-s", "$100", (Dir / "s.pk").string(), "--room", "768", "--new-count", "-q"})
            .Status,
        0);
    // Tiles 0 and 31 are in place in either layout; tile 0 is edited.
    TBytes edited = NumberedTiles(32);
    edited[0] ^= 0x0F;
    TSheetOptions tall;
    tall.Layout8x16 = true;
    // The sheets are stripped of their text chunks, so insert must judge the layout from the tiles
    // the sheet replaces.
    WriteFile(Dir / "tall.png", WithoutTextChunks(WriteTileSheet(edited, tall)));
    WriteFile(Dir / "flat.png", WithoutTextChunks(WriteTileSheet(edited, {})));

    const TBytes before = ReadFile(Image);
    // Without --layout the tall sheet is refused, and the image stays as it was.
    const TRun unsaid = RunCli({"insert", image, "-s", "$100", (Dir / "tall.png").string(), "--room", "768"});
    EXPECT_EQ(unsaid.Status, 1);
    EXPECT_EQ(unsaid.Err, "zedrin: '" + (Dir / "tall.png").string() +
                              "' records no layout (its text chunks are gone, as some paint programs drop "
                              "them), and 31 tiles of the stream at $000100 come back in place when it is "
                              "read in the 8 x 16 layout, against 1 in the 8 x 8 one: give --layout 8x16, or "
                              "--layout 8x8 to take it as 8 x 8 all the same\n");
    EXPECT_EQ(ReadFile(Image), before);
    // Every tile inverted: no tile comes back in place in either reading, which tells nothing.
    TBytes inverted = NumberedTiles(32);
    // Every byte is inverted, so neither reading matches any stored tile and insert cannot choose.
    for (std::uint8_t& byte : inverted) byte ^= 0xFF;
    WriteFile(Dir / "inverted.png", WithoutTextChunks(WriteTileSheet(inverted, tall)));
    const TRun tie =
        RunCli({"insert", image, "-s", "$100", (Dir / "inverted.png").string(), "--room", "768"});
    EXPECT_EQ(tie.Status, 1);
    EXPECT_EQ(tie.Err,
              "zedrin: '" + (Dir / "inverted.png").string() +
                  "' records no layout (its text chunks are gone, as some paint programs drop them), "
                  "and it gives other tiles in the 8 x 16 layout than in the 8 x 8 one, while 0 tiles "
                  "of the stream at $000100 come back in place either way: give --layout 8x8 or "
                  "--layout 8x16, as it was written; nothing was written\n");
    EXPECT_EQ(ReadFile(Image), before);
    // The tall sheet goes in once --layout 8x16 is given. The flat sheet goes in with no --layout.
    // Both must decompress to the edited tiles.
    for (const auto& [sheet, layout] : {std::pair{"tall.png", "8x16"}, std::pair{"flat.png", ""}}) {
        std::vector<std::string> args = {"insert", image, "-s", "$100", (Dir / sheet).string(),
                                         "--room", "768", "-q"};
        if (*layout) args.insert(args.end(), {"--layout", layout});
        const TRun given = RunCli(args);
        EXPECT_EQ(given.Status, 0) << sheet << ": " << given.Err;
        EXPECT_EQ(AsBytes(RunCli({"decompress", image, "-s", "$100", "-o", "-", "-q"}).Out), edited) << sheet;
    }
}

// A stream followed by more than a read window of other bytes, as a whole image given as PACKED is:
// the stream at its start is taken, by name as from standard input.
TEST_F(InsertCommand, APackedFileLargerThanTheReadWindowGivesItsFirstStream) {
    TBytes six = NumberedTiles(6);
    six[0] ^= 0xFF;
    TBytes large = Packed(six, Dir / "s.chr");
    const std::size_t length = large.size();
    // Pads the 6-tile stream to 20000 bytes of 0x55, so that bytes follow it well beyond the
    // stream itself.
    large.resize(20000, 0x55);
    WriteFile(Dir / "large.bin", large);
    for (const bool byName : {true, false}) {
        const std::string packed = byName ? (Dir / "large.bin").string() : "-";
        // By name the file is opened directly; otherwise the same bytes arrive on standard input.
        const TRun run = RunCli({"insert", Image.string(), "-s", "$100", packed, "--room", "400", "-q", "-o",
                                 (Dir / "out.bin").string()},
                                byName ? "" : AsText(large));
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "zedrin: note: " + (byName ? "'" + packed + "'" : std::string("standard input")) +
                               " goes on after its stream of " + std::to_string(length) +
                               " bytes; the rest is left out\n");
        const TRun back = RunCli({"decompress", (Dir / "out.bin").string(), "-s", "$100", "-o", "-", "-q"});
        EXPECT_EQ(AsBytes(back.Out), six) << byName;
    }
}

// The image is replaced before the report is printed; a report that cannot be printed says so.
TEST_F(InsertCommand, AReportLostAfterTheImageChangedSaysThatItChanged) {
    TBytes six = NumberedTiles(6);
    six[0] ^= 0xFF;
    WriteFile(Dir / "six.chr", six);
    const TBytes before = ReadFile(Image);
    // Standard output is /dev/full, so printing the report fails after the image has been
    // replaced. The status is 3, and the error names the file the new image went to.
    const TRun run = RunShell("\"$Z\" insert img.bin -s '$100' --tiles six.chr --room 400 >/dev/full", Dir);
    EXPECT_EQ(run.Status, 3);
    EXPECT_EQ(run.Err,
              "zedrin: cannot write standard output: No space left on device; the new image was "
              "written to 'img.bin'\n");
    EXPECT_NE(ReadFile(Image), before);
}

// The sheet of a stream put back unedited leaves the image as it was, and says so; an edit whose
// default cut is too long for the room goes in the smallest form where that fits, and says so.
TEST_F(InsertCommand, AnUneditedSheetChangesNothingAndTheSmallestFormFillsTheRoom) {
    const std::string image = Image.string();
    ASSERT_EQ(RunCli({"decompress", image, "-s", "$100", "-o", (Dir / "t.chr").string(), "--png",
                      (Dir / "t.png").string(), "-q"})
                  .Status,
              0);
    const TBytes before = ReadFile(Image);
    const std::string sheet = (Dir / "t.png").string();
    // The sheet decompressed from $100 and given back unedited holds the same 6 tiles. insert
    // writes nothing and says so, whether for the image itself or, with -o, for a copy equal to
    // it.
    const TRun inPlace = RunCli({"insert", image, "-s", "$100", sheet});
    EXPECT_EQ(inPlace.Status, 0) << inPlace.Err;
    EXPECT_EQ(inPlace.Out, "Nothing to insert: '" + sheet +
                               "' gives the 6 tiles of the stream at $000100 already; '" + image +
                               "' is left as it was\n");
    const std::string out = (Dir / "out.bin").string();
    const TRun copied = RunCli({"insert", image, "-s", "$100", sheet, "-o", out});
    EXPECT_EQ(copied.Out, "Nothing to insert: '" + sheet +
                              "' gives the 6 tiles of the stream at $000100 already; '" + out + "' is '" +
                              image + "' as it was\n");
    EXPECT_EQ(ReadFile(Image), before);
    EXPECT_EQ(ReadFile(out), before);

    // A 0x400-byte image of seeded random bytes, with a 60-tile default stream at 0x40, replaces
    // the fixture's image.
    TTileGenerator generator(13);
    const TCodedStream old = CodedStream(generator.PlanarTiles(60), false);
    TBytes game = RandomBytes(0x400, 9);
    std::copy(old.Packed.begin(), old.Packed.end(), game.begin() + 0x40);
    WriteFile(Image, game);
    // Flips the top bit of one tile byte after another until an edit is found whose default coding
    // is longer than the old stream while its smallest coding still fits. ASSERT_LT fails the test
    // if no byte gives such an edit.
    for (std::size_t at = 0;; ++at) {
        ASSERT_LT(at, old.Tiles.size()) << "no edit of the fixture needs the smallest form";
        TBytes edited = old.Tiles;
        edited[at] ^= 0x80;
        const std::size_t fresh = CodedStream(edited, false).Packed.size(),
                          smallest = CodedStream(edited, true).Packed.size();
        if (fresh <= old.Packed.size() || smallest > old.Packed.size()) continue;
        WriteFile(Dir / "e.chr", edited);
        const TRun run =
            RunCli({"insert", image, "-s", "$40", "--tiles", (Dir / "e.chr").string(), "-o", out});
        ASSERT_EQ(run.Status, 0) << run.Err;
        // Bytes of the room left after the smallest stream; when this is zero, the report has no
        // tail.
        const std::size_t rest = old.Packed.size() - smallest;
        char report[256];
        // The end offset is 0x40 + smallest - 1 in six hex digits, so a 50-byte stream ends at
        // $000071. byte takes an s unless the excess is exactly 1.
        std::snprintf(
            report, sizeof report,
            "Inserted %zu bytes, 60 tiles, at $000040 - $%06zX of '%s' in the smallest form (the default "
            "one is %zu byte%s too long); room %zu bytes",
            smallest, 0x40 + smallest - 1, out.c_str(), fresh - old.Packed.size(),
            fresh - old.Packed.size() == 1 ? "" : "s", old.Packed.size());
        EXPECT_EQ(run.Out, std::string(report) +
                               (rest == 0 ? ""
                                          : ", " + std::to_string(rest) + (rest == 1 ? " byte" : " bytes") +
                                                " after it left as they were") +
                               "\n");
        EXPECT_EQ(AsBytes(RunCli({"decompress", out, "-s", "$40", "-o", "-", "-q"}).Out), edited);
        break;
    }
}

}  // namespace
