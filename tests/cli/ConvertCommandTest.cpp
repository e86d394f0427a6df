// Tile sheets through the commands: convert both ways, compress of a sheet, and what they refuse.
#include "CliTestSupport.h"
#include "PngSheet.h"

namespace {

namespace fs = std::filesystem;

// n tiles, each of its own bytes, so that a tile out of place shows.
TBytes NumberedTiles(std::size_t n) {
    // Sixteen bytes per tile; with n = 0 the vector is empty.
    TBytes tiles(16 * n);
    // With i = 16k + j, byte j of tile k is (113k + 7j) mod 256: tile 0 begins 0, 7, 14 and tile 1
    // begins 113, 120, so neighbouring tiles differ, and the pattern repeats only every 256 tiles.
    for (std::size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<std::uint8_t>(i * 7 + i / 16);
    return tiles;
}

// The tests write their files under Dir, which TempDirTest supplies.
class ConvertCommand : public TempDirTest {};

// Round trip from tiles to a sheet and back for three write layouts, then the same tiles through
// pipes into compress.
TEST_F(ConvertCommand, SheetsGiveBackTheirTilesAndTheirCount) {
    const TBytes tiles = NumberedTiles(20);
    WriteFile(Dir / "t.chr", tiles);
    // The reader takes the width from the sheet, and needs to be told only the layout.
    const struct {
        // Write holds the options for tiles to sheet, Read those for the sheet back to tiles; an
        // empty list means the defaults.
        std::vector<std::string> Write, Read;
    } layouts[] = {
        {{}, {}},
        {{"--columns", "3"}, {}},
        {{"--layout", "8x16", "--columns", "5"}, {"--layout", "8x16"}},
    };
    // Each pass overwrites t.png and back.CHR, so a pass checks only what it wrote itself.
    for (const auto& [write, read] : layouts) {
        std::vector<std::string> toSheet = {"convert", (Dir / "t.chr").string(), (Dir / "t.png").string()};
        toSheet.insert(toSheet.end(), write.begin(), write.end());
        ASSERT_EQ(RunCli(toSheet).Status, 0);
        // No --to is given: the upper-case .CHR ending alone has to choose tiles as the output, or
        // the status check fails.
        std::vector<std::string> back = {"convert", (Dir / "t.png").string(), (Dir / "back.CHR").string()};
        back.insert(back.end(), read.begin(), read.end());
        const TRun run = RunCli(back);
        ASSERT_EQ(run.Status, 0) << run.Err;
        // The write options are printed with a failure, to tell the three passes apart.
        EXPECT_EQ(ReadFile(Dir / "back.CHR"), tiles) << testing::PrintToString(write);
    }

    // Through pipes, as `zedrin convert sheet.png - | zedrin compress - -o new.pk` chains them.
    const TRun sheet = RunCli({"convert", "-", "-", "--to", "png"}, AsText(tiles));
    ASSERT_EQ(sheet.Status, 0) << sheet.Err;
    // The piped output must be a sheet, not the tiles passed through.
    EXPECT_TRUE(LooksLikePng(AsBytes(sheet.Out)));
    // compress gets the sheet on standard input with no name, so it has to recognise it from its
    // bytes.
    const TRun fromSheet = RunCli({"compress", "-", "-o", "-"}, sheet.Out);
    const TRun fromTiles = RunCli({"compress", (Dir / "t.chr").string(), "-o", "-"});
    ASSERT_EQ(fromSheet.Status, 0) << fromSheet.Err;
    // Packing the sheet and packing the .chr it came from must give the same stream, byte for
    // byte.
    EXPECT_EQ(fromSheet.Out, fromTiles.Out);
    // The report must give the stream's size and 20 tiles; its tail after " in " is taken from the
    // run on the .chr, so only the part before it is pinned here.
    EXPECT_EQ(fromSheet.Err, "Packed stream: " + std::to_string(fromTiles.Out.size()) +
                                 " bytes, 20 tiles in " +
                                 fromTiles.Err.substr(fromTiles.Err.find(" in ") + 4));
}

// The limit is on tiles: a sheet whose last row is mostly empty reads back, and one written in
// 8 x 16 reads back in it without being told.
TEST_F(ConvertCommand, EverySheetItWritesReadsBack) {
    // 4096 is the most convert takes (4097 is refused in the next test); at 17 columns it fills
    // 240 rows of 17 and a last row of 16. 32 tiles at 3000 columns leave most of one row empty,
    // and 33 tiles in 8 x 16 are an odd count.
    const struct {
        std::size_t Tiles;
        std::vector<std::string> Options;
    } cases[] = {{4096, {"--columns", "17"}},
                 {32, {"--columns", "3000", "--layout", "8x16"}},
                 {33, {"--layout", "8x16"}}};
    for (const auto& c : cases) {
        // t.chr is rewritten for each case and s.png overwritten, so no case sees another's files.
        WriteFile(Dir / "t.chr", NumberedTiles(c.Tiles));
        std::vector<std::string> args = {"convert", (Dir / "t.chr").string(), (Dir / "s.png").string()};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const TRun sheet = RunCli(args);
        ASSERT_EQ(sheet.Status, 0) << c.Tiles << ": " << sheet.Err;
        // Reading back gets neither --layout nor --columns, even for the two 8 x 16 sheets, so
        // width and layout must come from the sheet itself.
        const TRun back = RunCli({"convert", (Dir / "s.png").string(), "-", "--to", "chr"});
        EXPECT_EQ(back.Status, 0) << c.Tiles << ": " << back.Err;
        // NumberedTiles depends on the count alone, so calling it again gives the expected bytes.
        EXPECT_EQ(AsBytes(back.Out), NumberedTiles(c.Tiles)) << c.Tiles;
    }
}

// Each case must fail with its status and message prefix and leave out.bin uncreated; in this
// table 2 goes with options, names and formats that don't fit, 1 with what an input holds.
TEST_F(ConvertCommand, RefusalsSayWhatAndWriteNothing) {
    WriteFile(Dir / "t.chr", NumberedTiles(2));
    WriteFile(Dir / "4097.chr", NumberedTiles(4097));
    // 256.png is one tile over what a packed stream carries, and 4097.png below is one over what
    // convert reads.
    WriteFile(Dir / "256.png", WriteTileSheet(NumberedTiles(256), {}));
    WriteFile(Dir / "4097.png", WriteTileSheet(NumberedTiles(4097), {}));
    TBytes corrupt = WriteTileSheet(NumberedTiles(2), {});
    // Cut to 40 bytes: its start is kept, so the refusal has to come from reading past it, as the
    // expected prefix without the signature message shows.
    corrupt.resize(40);
    WriteFile(Dir / "cut.png", corrupt);
    // A sheet whose signature a transfer damaged: line ends changed either way, or a top bit cleared.
    const TBytes good = WriteTileSheet(NumberedTiles(2), {});
    const auto damaged = [&](const std::string& from, const std::string& to) {
        std::string text = AsText(good);
        // at steps past the text just put in, so turning "\n" into "\r\n" does not find the same
        // "\n" again and loop forever; every match in the file is replaced, not only those in the
        // signature.
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
        return AsBytes(text);
    };
    WriteFile(Dir / "lf.png", damaged("\r\n", "\n"));
    WriteFile(Dir / "crlf.png", damaged("\n", "\r\n"));
    TBytes sevenBit = good;
    // Only bit 7 of the first byte is cleared; every other byte stays as written.
    sevenBit[0] &= 0x7F;
    WriteFile(Dir / "7bit.png", sevenBit);
    // Plain tile bytes under a .png name: the name says PNG and the content does not.
    WriteFile(Dir / "tiles.png", NumberedTiles(2));
    TSheetOptions tall;
    tall.Layout8x16 = true;
    WriteFile(Dir / "tall.png", WriteTileSheet(NumberedTiles(4), tall));
    // Stripping the text chunks drops the sheet's record of its layout, so read as 8 x 8 it shows
    // an empty cell before a tile, and the message suggests 8 x 16.
    WriteFile(Dir / "tall-unsaid.png", WithoutTextChunks(WriteTileSheet(NumberedTiles(12), tall)));
    // No case may create this file; it is checked after each.
    const fs::path out = Dir / "out.bin";
    const std::string tiles = (Dir / "t.chr").string();
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string Input;
        int Status;
        std::string Err;  // its start
    } cases[] = {
        {"no ending",
         {"convert", tiles, out.string()},
         "",
         2,
         "zedrin: cannot tell from '" + out.string() + "' what to write; give --to chr or --to png"},
        {"bad palette",
         {"convert", tiles, out.string(), "--to", "png", "--palette", "000000,FFFFFF"},
         "",
         2,
         "zedrin: invalid palette '000000,FFFFFF'"},
        {"bad layout",
         {"convert", tiles, out.string(), "--to", "png", "--layout", "8x12"},
         "",
         2,
         "zedrin: convert: --layout: "},
        {"too many tiles to convert",
         {"convert", (Dir / "4097.chr").string(), out.string(), "--to", "png"},
         "",
         1,
         "zedrin: '" + (Dir / "4097.chr").string() +
             "' holds 4097 whole tiles (65552 bytes); convert takes at most 4096 (65536 bytes)\n"},
        {"too large a sheet to convert",
         {"convert", (Dir / "4097.png").string(), out.string(), "--to", "chr"},
         "",
         1,
         "zedrin: '" + (Dir / "4097.png").string() + "': "},
        {"a cut sheet",
         {"convert", (Dir / "cut.png").string(), out.string(), "--to", "chr"},
         "",
         1,
         "zedrin: '" + (Dir / "cut.png").string() + "': "},
        {"tiles to tiles",
         {"convert", tiles, out.string(), "--to", "chr"},
         "",
         2,
         "zedrin: '" + tiles +
             "' holds planar tiles, and so would the output: convert turns tiles into a sheet "
             "and a sheet into tiles"},
        {"empty palette",
         {"convert", tiles, out.string(), "--to", "png", "--palette", ""},
         "",
         2,
         "zedrin: invalid palette ''"},
        {"another layout than the sheet records",
         {"compress", (Dir / "tall.png").string(), "-o", out.string(), "--layout", "8x8"},
         "",
         1,
         "zedrin: '" + (Dir / "tall.png").string() +
             "': the sheet records that it was written in the 8 x 16 layout, and the 8 x 8 layout was asked "
             "for\n"},
        {"line ends made LF",
         {"convert", (Dir / "lf.png").string(), out.string(), "--to", "chr"},
         "",
         1,
         "zedrin: '" + (Dir / "lf.png").string() +
             "' does not begin with the PNG signature: its line ends changed, as a transfer in text mode "
             "changes them; copy it again as a binary file\n"},
        {"line ends made CRLF",
         {"convert", (Dir / "crlf.png").string(), out.string(), "--to", "chr"},
         "",
         1,
         "zedrin: '" + (Dir / "crlf.png").string() +
             "' does not begin with the PNG signature: its line ends"},
        {"a top bit cleared",
         {"compress", (Dir / "7bit.png").string(), "-o", out.string()},
         "",
         1,
         "zedrin: '" + (Dir / "7bit.png").string() +
             "' does not begin with the PNG signature: its first byte lost its top bit"},
        {"named as a PNG, holding tiles",
         {"convert", (Dir / "tiles.png").string(), out.string(), "--to", "png"},
         "",
         1,
         "zedrin: '" + (Dir / "tiles.png").string() +
             "' does not begin with the PNG signature, so it is no PNG; nor is it taken as planar tiles\n"},
        {"a sheet of the 8 x 16 layout that lost its record of it",
         {"compress", (Dir / "tall-unsaid.png").string(), "-o", out.string()},
         "",
         1,
         "zedrin: '" + (Dir / "tall-unsaid.png").string() +
             "': the 8 x 8 cell at column 6, row 0 (pixel (48, 0) at its top left) is in #FF00FF, "
             "the "
             "colour of cells without a tile, yet a tile follows it in the 8 x 8 cell at column 0, row 1 "
             "(pixel "
             "(0, 8) at its top left); in the 8 x 16 layout it reads as a sheet of 12 tiles: give --layout "
             "8x16 "
             "if it was written so\n"},
        {"too many tiles in a sheet to pack",
         {"compress", (Dir / "256.png").string(), "-o", out.string()},
         "",
         1,
         "zedrin: '" + (Dir / "256.png").string() +
             "' holds 256 tiles; a packed stream carries at most 255 (4080 bytes)\n"},
        {"too many tiles on standard input",
         {"compress", "-", "-o", out.string()},
         std::string(4096, 'x'),
         1,
         "zedrin: standard input holds more than 255 whole tiles; a packed stream carries at most 255 (4080 "
         "bytes)\n"},
    };
    for (const auto& test : cases) {
        // Only the last case pipes input: 4096 bytes are 256 whole tiles, one over the 255 a
        // stream carries, and 255 × 16 = 4080.
        const TRun run = RunCli(test.Args, test.Input);
        EXPECT_EQ(run.Status, test.Status) << test.Name << ": " << run.Err;
        // rfind from position 0 is a prefix test: Err must start with the expected text, which may
        // stop short of the whole message.
        EXPECT_EQ(run.Err.rfind(test.Err, 0), 0u) << test.Name << ": " << run.Err;
        // A refused run must not create the output at all, not even empty.
        EXPECT_FALSE(fs::exists(out)) << test.Name;
    }
}

// Tiles are any bytes: only a whole damaged signature, or a name that says PNG, turns them away.
TEST_F(ConvertCommand, TilesThatBeginLikeADamagedSignatureArePacked) {
    // None of these starts is the signature with its line ends changed or first top bit cleared in
    // full, so each must be packed as tiles and not refused.
    for (const std::string& start : {std::string("\x09PNG\r\n\x1A", 7), std::string("\x09PNG\n\x1A\x1A\n", 8),
                                     std::string("\x89PNG\x1A\n\r\n", 8)}) {
        TBytes tiles = AsBytes(start);
        // Padded with 0x55 to two whole tiles, 32 bytes.
        tiles.resize(2 * 16, 0x55);
        WriteFile(Dir / "t.chr", tiles);
        // --verify is passed as well, and the run must still exit 0.
        const TRun run = RunCli({"compress", (Dir / "t.chr").string(), "-o", "-", "--verify"});
        EXPECT_EQ(run.Status, 0) << run.Err;
        // The report on standard error shows the tiles were packed rather than refused.
        EXPECT_EQ(run.Err.rfind("Packed stream: ", 0), 0u) << run.Err;
    }
}

}  // namespace
