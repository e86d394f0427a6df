// Tile sheets through the commands: convert both ways, compress of a sheet, and what they refuse.
#include "CliTestSupport.h"
#include "PngSheet.h"

namespace {

namespace fs = std::filesystem;

// n tiles, each of its own bytes, so that a tile out of place shows.
TBytes NumberedTiles(std::size_t n) {
    TBytes tiles(16 * n);
    for (std::size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<std::uint8_t>(i * 7 + i / 16);
    return tiles;
}

class ConvertCommand : public TempDirTest {};

TEST_F(ConvertCommand, SheetsGiveBackTheirTilesAndTheirCount) {
    const TBytes tiles = NumberedTiles(20);
    WriteFile(Dir / "t.chr", tiles);
    // The reader takes the width from the sheet, and needs to be told only the layout.
    const struct {
        std::vector<std::string> Write, Read;
    } layouts[] = {
        {{}, {}},
        {{"--columns", "3"}, {}},
        {{"--layout", "8x16", "--columns", "5"}, {"--layout", "8x16"}},
    };
    for (const auto& [write, read] : layouts) {
        std::vector<std::string> toSheet = {"convert", (Dir / "t.chr").string(), (Dir / "t.png").string()};
        toSheet.insert(toSheet.end(), write.begin(), write.end());
        ASSERT_EQ(RunCli(toSheet).Status, 0);
        std::vector<std::string> back = {"convert", (Dir / "t.png").string(), (Dir / "back.CHR").string()};
        back.insert(back.end(), read.begin(), read.end());
        const TRun run = RunCli(back);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(ReadFile(Dir / "back.CHR"), tiles) << testing::PrintToString(write);
    }

    // Through pipes, as `zedrin convert sheet.png - | zedrin compress - -o new.pk` chains them.
    const TRun sheet = RunCli({"convert", "-", "-", "--to", "png"}, AsText(tiles));
    ASSERT_EQ(sheet.Status, 0) << sheet.Err;
    EXPECT_TRUE(LooksLikePng(AsBytes(sheet.Out)));
    const TRun fromSheet = RunCli({"compress", "-", "-o", "-"}, sheet.Out);
    const TRun fromTiles = RunCli({"compress", (Dir / "t.chr").string(), "-o", "-"});
    ASSERT_EQ(fromSheet.Status, 0) << fromSheet.Err;
    EXPECT_EQ(fromSheet.Out, fromTiles.Out);
    EXPECT_EQ(fromSheet.Err, "Packed stream: " + std::to_string(fromTiles.Out.size()) +
                                 " bytes, 20 tiles in " +
                                 fromTiles.Err.substr(fromTiles.Err.find(" in ") + 4));
}

TEST_F(ConvertCommand, RefusalsSayWhatAndWriteNothing) {
    WriteFile(Dir / "t.chr", NumberedTiles(2));
    WriteFile(Dir / "4097.chr", NumberedTiles(4097));
    WriteFile(Dir / "256.png", WriteTileSheet(NumberedTiles(256), {}));
    WriteFile(Dir / "4097.png", WriteTileSheet(NumberedTiles(4097), {}));
    TBytes corrupt = WriteTileSheet(NumberedTiles(2), {});
    corrupt.resize(40);
    WriteFile(Dir / "cut.png", corrupt);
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
        const TRun run = RunCli(test.Args, test.Input);
        EXPECT_EQ(run.Status, test.Status) << test.Name << ": " << run.Err;
        EXPECT_EQ(run.Err.rfind(test.Err, 0), 0u) << test.Name << ": " << run.Err;
        EXPECT_FALSE(fs::exists(out)) << test.Name;
    }
}

}  // namespace
