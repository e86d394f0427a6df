/*
 * Tests zedrin's compress command end to end. RunCli runs it in-process, and RunShell runs it
 * through a real shell for the assembler check. The tests check the exact stream bytes and the
 * report line, which goes to standard output unless the stream itself does. They also cover the
 * note about trailing bytes, refusals of inputs with too few or too many tiles, a round trip
 * through decompress, segment cutting with --smallest, the --asm source form, and failures that
 * must leave no output file. Every fixture test starts from a temporary folder holding tiles.chr
 * with one zero tile and no out.bin.
 */
#include <algorithm>
#include <sstream>

#include "CliTestSupport.h"
#include "PackedFormat.h"

namespace {

namespace fs = std::filesystem;

// One tile of 16 zero bytes. It is the fixture's input and what every failure case must leave
// unchanged in tiles.chr.
const TBytes ZeroTile(16, 0);
// The exact stream expected for ZeroTile; its length is the "4 bytes" that the reports below
// state.
const TBytes ZeroTileStream = {0x01, 0x00, 0x0F, 0xE0};  // one tile of colour 0

// The base SetUp has to run first so that Dir exists before any file is written into it. Out is
// only named here, never created, so later checks can ask whether a run created it.
class CompressCommand : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        Tiles = Dir / "tiles.chr";
        Out = Dir / "out.bin";
        WriteFile(Tiles, ZeroTile);
    }
    fs::path Tiles;
    fs::path Out;
};

TEST_F(CompressCommand, WritesTheStreamAndReportsItsLengthAndSegments) {
    WriteFile(Out, TBytes(100, 0x77));  // replaced whole, not overwritten in front
    const TRun run = RunCli({"compress", Tiles.string(), "-o", Out.string()});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // If the old 100-byte file were only written over from its start, 96 bytes of 0x77 would
    // follow the 4 stream bytes and this comparison would fail.
    EXPECT_EQ(ReadFile(Out), ZeroTileStream);
    EXPECT_EQ(run.Out, "Packed stream: 4 bytes, 1 tile in 1 segment\n");
    EXPECT_EQ(run.Err, "");
}

TEST_F(CompressCommand, StreamToStandardOutputSendsTheReportToStandardError) {
    // With the stream on standard output, the report moves to standard error so that standard
    // output carries only stream bytes; --verify appends ", checked".
    const TRun run = RunCli({"compress", Tiles.string(), "--output=-", "--verify"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(TBytes(run.Out.begin(), run.Out.end()), ZeroTileStream);
    EXPECT_EQ(run.Err, "Packed stream: 4 bytes, 1 tile in 1 segment, checked\n");
}

TEST_F(CompressCommand, BytesAfterTheLastWholeTileAreLeftOutWithANote) {
    const struct {
        std::size_t Tiles, Rest;
    } cases[] = {{1, 1}, {1, 15}, {255, 1}, {255, 15}};  // the last two: 4081 and 4095 bytes
    for (const auto& [tiles, rest] : cases) {
        // Whole zero tiles followed by rest bytes of 0xEE. For {255, 15} that is 4080 + 15 = 4095
        // bytes, one short of a 256th tile, so it is still accepted once the 15 bytes are dropped.
        TBytes bytes(tiles * 16, 0);
        bytes.insert(bytes.end(), rest, 0xEE);
        WriteFile(Tiles, bytes);
        const TRun run = RunCli({"compress", Tiles.string(), "--verify", "-o", Out.string()});
        ASSERT_EQ(run.Status, 0) << run.Err;
        // The byte count is taken from the written file, so the report must agree with the file
        // rather than with a fixed length. "tile" is singular only when tiles is 1.
        EXPECT_EQ(run.Out, "Packed stream: " + std::to_string(fs::file_size(Out)) + " bytes, " +
                               std::to_string(tiles) + " tile" + (tiles == 1 ? "" : "s") +
                               " in 1 segment, checked\n");
        // The note goes to standard error while the report stays on standard output; "byte" is
        // singular only for a rest of 1.
        EXPECT_EQ(run.Err, "zedrin: note: '" + Tiles.string() + "' has " + std::to_string(rest) + " byte" +
                               (rest == 1 ? "" : "s") +
                               " after its last whole tile, left out of the stream\n");
    }
}

// A stream of no tile is what a pipeline whose step before failed would give: refused, and nothing
// written, to a file or to standard output.
TEST_F(CompressCommand, AnInputOfNoWholeTileIsRefused) {
    // Said is the wording of the refusal: an empty file gives no byte count, while 15 bytes are
    // counted in parentheses.
    const struct {
        const char* Name;
        TBytes Content;
        std::string Said;
    } cases[] = {
        {"empty", {}, "no whole tile"},
        {"15 bytes", TBytes(15, 0xEE), "no whole tile (15 bytes)"},
    };
    for (const auto& c : cases) {
        WriteFile(Tiles, c.Content);
        // Both the default plan and --smallest must refuse in the same words.
        for (const bool smallest : {false, true}) {
            std::vector<std::string> args = {"compress", Tiles.string(), "-o", Out.string()};
            if (smallest) args.push_back("--smallest");
            const TRun run = RunCli(args);
            EXPECT_EQ(run.Status, 1) << c.Name;
            EXPECT_EQ(run.Err, "zedrin: '" + Tiles.string() + "' holds " + c.Said +
                                   "; a packed stream carries at least 1 (16 bytes)\n")
                << c.Name;
            EXPECT_EQ(run.Out, "") << c.Name;
            EXPECT_FALSE(fs::exists(Out)) << c.Name;
        }
    }
    // "-" reads RunCli's input, here empty, and "-o -" would write to standard output, which must
    // stay empty.
    const TRun piped = RunCli({"compress", "-", "-o", "-"}, "");
    EXPECT_EQ(piped.Status, 1);
    EXPECT_EQ(piped.Out, "");
    EXPECT_NE(piped.Err.find("holds no whole tile"), std::string::npos) << piped.Err;
}

// Real banks through both commands: decompressing what compress wrote gives the tiles back, and
// the stream's reported size is its length, plus the byte that the reader's last pair takes when
// the length is odd.
TEST_F(CompressCommand, RealBanksComeBackThroughDecompress) {
    const fs::path chr = CorpusDir() / "chr";
    // The corpus is optional; without it the test is skipped, not failed.
    if (!fs::is_directory(chr)) GTEST_SKIP() << "no corpus at " << chr;
    for (const auto& entry : fs::directory_iterator(chr)) {
        TBytes bytes = ReadFile(entry.path());
        // Cut to 4080 bytes, the 255 tiles that a stream carries at most, so larger banks are not
        // refused.
        bytes.resize(std::min<std::size_t>(bytes.size(), 4080));
        WriteFile(Tiles, bytes);
        for (const char* mode : {"--verify", "--smallest"}) {
            const TRun compressed = RunCli({"compress", Tiles.string(), mode, "-o", Out.string()});
            ASSERT_EQ(compressed.Status, 0) << entry.path() << " " << mode << ": " << compressed.Err;
            const std::uintmax_t length = fs::file_size(Out);

            const fs::path back = Dir / "back.chr";
            const TRun decompressed = RunCli({"decompress", Out.string(), "-o", back.string()});
            ASSERT_EQ(decompressed.Status, 0) << entry.path() << ": " << decompressed.Err;
            EXPECT_EQ(ReadFile(back), bytes) << entry.path() << " " << mode;
            // Only the start of decompress's report is checked. An odd length rounds up, for
            // example 43 to 44; an even length is kept.
            EXPECT_EQ(decompressed.Out.rfind(
                          "Размер архива - " + std::to_string(length + length % 2) + " байт\n", 0),
                      0u)
                << entry.path() << ": " << decompressed.Out;
        }
    }
}

// P P Q: the default plan keeps one segment, because the last tile is never priced; the smallest
// stream cuts before Q.
TEST_F(CompressCommand, SmallestCutsWhereTheDefaultCannot) {
    TBytes tiles;
    // P has its first eight bytes alternating 0x55 and 0xAA and its last eight zero; Q has the
    // same bytes in the opposite half. The input is P, P, Q.
    const TBytes p = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0, 0, 0, 0, 0, 0, 0, 0};
    const TBytes q = {0, 0, 0, 0, 0, 0, 0, 0, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    for (const TBytes* tile : {&p, &p, &q}) tiles.insert(tiles.end(), tile->begin(), tile->end());
    WriteFile(Tiles, tiles);
    const TRun plain = RunCli({"compress", Tiles.string(), "-o", Out.string()});
    // Default: 44 bytes in one segment; --smallest gets the same tiles to 34 bytes in two.
    EXPECT_EQ(plain.Out, "Packed stream: 44 bytes, 3 tiles in 1 segment\n");
    const TRun smallest = RunCli({"compress", Tiles.string(), "--smallest", "--verify", "-o", Out.string()});
    ASSERT_EQ(smallest.Status, 0) << smallest.Err;
    EXPECT_EQ(smallest.Out, "Packed stream: 34 bytes, 3 tiles in 2 segments, checked\n");
}

TEST_F(CompressCommand, AsmWritesTheStreamAsByteLinesOfSixteen) {
    // A stream of four bytes fits on one .byte line, after a comment line naming its tile count
    // and length.
    const TRun one = RunCli({"compress", Tiles.string(), "--asm", "-o", "-"});
    ASSERT_EQ(one.Status, 0) << one.Err;
    EXPECT_EQ(one.Out, "; packed stream: 1 tile, 4 bytes\n.byte $01,$00,$0F,$E0\n");

    // 44 bytes: lines of 16, 16 and 12 that give back the stream's bytes.
    TBytes tiles;
    const TBytes p = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0, 0, 0, 0, 0, 0, 0, 0};
    const TBytes q = {0, 0, 0, 0, 0, 0, 0, 0, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    for (const TBytes* tile : {&p, &p, &q}) tiles.insert(tiles.end(), tile->begin(), tile->end());
    WriteFile(Tiles, tiles);
    // The raw stream on standard output is what the parsed .byte lines must add up to.
    const TRun binary = RunCli({"compress", Tiles.string(), "-o", "-"});
    const TRun source = RunCli({"compress", Tiles.string(), "--asm", "-o", Out.string()});
    ASSERT_EQ(source.Status, 0) << source.Err;
    std::istringstream lines(AsText(ReadFile(Out)));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "; packed stream: 3 tiles, 44 bytes");
    std::string bytes;
    std::vector<std::size_t> perLine;
    while (std::getline(lines, line)) {
        // Each line must start ".byte $". Every "$" must be followed by an uppercase or numeric
        // digit, and the two characters after it are read as one hexadecimal byte.
        ASSERT_EQ(line.rfind(".byte $", 0), 0u) << line;
        perLine.push_back(0);
        for (std::size_t at = line.find('$'); at != std::string::npos; at = line.find('$', at + 1)) {
            ASSERT_TRUE(std::isupper(line[at + 1]) || std::isdigit(line[at + 1])) << line;
            bytes.push_back(static_cast<char>(std::stoi(line.substr(at + 1, 2), nullptr, 16)));
            ++perLine.back();
        }
    }
    // The 44 bytes fill two lines of 16 and a last line of 12.
    EXPECT_EQ(perLine, (std::vector<std::size_t>{16, 16, 12}));
    EXPECT_EQ(bytes, binary.Out);
}

// An assembler takes the source and gives back the stream's own bytes.
TEST_F(CompressCommand, AsmAssemblesToTheStream) {
    TBytes tiles(4000);
    // 4000 bytes are 250 tiles, within the 255 limit, filled with varied values rather than zeros.
    for (std::size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<std::uint8_t>(i * i * 31 + i / 7);
    WriteFile(Tiles, tiles);
    // The script exits 77 when ca65 is absent. Otherwise each step must succeed in turn, and cmp
    // compares the linked binary with the stream written directly.
    const TRun run = RunShell(
        "command -v ca65 >/dev/null || exit 77\n"
        "$Z compress tiles.chr -q --asm -o s.s && $Z compress tiles.chr -q -o s.bin &&"
        " ca65 s.s -o s.o && ld65 -t none s.o -o s.out && cmp s.out s.bin",
        Dir);
    if (run.Status == 77) GTEST_SKIP() << "no ca65 here (Debian's cc65)";
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
}

TEST_F(CompressCommand, FailuresNameTheFileAndWriteNothing) {
    // Dir ends up holding five entries: tiles.chr, 256.chr, bank.chr, link.chr and hard.chr. That
    // is the count checked after the loop. 4096 bytes are 256 tiles, one more than a stream takes.
    const fs::path tooMany = Dir / "256.chr";
    WriteFile(tooMany, TBytes(4096, 0));
    const fs::path bank = Dir / "bank.chr";
    // 8197 bytes are 512 whole tiles plus 5 bytes; the message is checked only up to the tile
    // count.
    WriteFile(bank, TBytes(8192 + 5, 0));
    // A symbolic link and a hard link to the input. The output check must see through both, not
    // just compare path text.
    fs::create_symlink(Tiles, Dir / "link.chr");
    fs::create_hard_link(Tiles, Dir / "hard.chr");
    const std::string tiles = Tiles.string();
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        // The cases show three statuses: 1 for contents that are refused, 3 for opening, creating
        // or writing failures, and 2 for wrong usage.
        int Status;
        std::string Err;  // its start
    } cases[] = {
        {"256 tiles",
         {"compress", tooMany.string(), "-o", Out.string()},
         1,
         "zedrin: '" + tooMany.string() +
             "' holds 256 whole tiles (4096 bytes); a packed stream carries at most 255 (4080 bytes)\n"},
        {"a whole bank",
         {"compress", bank.string(), "-o", Out.string()},
         1,
         "zedrin: '" + bank.string() + "' holds 512 whole tiles (8192 bytes)"},
        {"missing file",
         {"compress", (Dir / "none.chr").string(), "-o", Out.string()},
         3,
         "zedrin: cannot open '" + (Dir / "none.chr").string() + "': No such file or directory"},
        {"folder as tiles",
         {"compress", Dir.string(), "-o", Out.string()},
         3,
         "zedrin: cannot open '" + Dir.string() + "': "},
        {"folder that does not exist",
         {"compress", tiles, "-o", (Dir / "no" / "out.bin").string()},
         3,
         "zedrin: cannot create '" + (Dir / "no" / "out.bin").string() + "': No such file or directory"},
        {"output onto the input",
         {"compress", tiles, "-o", tiles},
         3,
         "zedrin: cannot create '" + tiles + "': it is the input file"},
        {"output onto a link to the input",
         {"compress", tiles, "-o", (Dir / "link.chr").string()},
         3,
         "zedrin: cannot create '" + (Dir / "link.chr").string() + "': it is the input file"},
        {"output onto a hard link",
         {"compress", tiles, "-o", (Dir / "hard.chr").string()},
         3,
         "zedrin: cannot create '" + (Dir / "hard.chr").string() + "': it is the input file"},
        {"disk full",
         {"compress", tiles, "-o", "/dev/full"},
         3,
         "zedrin: cannot write '/dev/full': No space left on device"},
        {"no output", {"compress", tiles}, 2, "zedrin: compress: --output is required"},
        {"two inputs",
         {"compress", tiles, tiles, "-o", Out.string()},
         2,
         "zedrin: compress: one operand too many: '" + tiles + "'"},
        {"no input", {"compress", "-o", Out.string()}, 2, "zedrin: compress: TILES is required"},
        {"unknown option",
         {"compress", tiles, "-s", "0", "-o", Out.string()},
         2,
         "zedrin: compress: unknown option '-s'"},
    };
    for (const auto& test : cases) {
        const TRun run = RunCli(test.Args);
        EXPECT_EQ(run.Status, test.Status) << test.Name << ": " << run.Err;
        // rfind from position 0 returns 0 only when Err begins with the expected text, so longer
        // messages still match.
        EXPECT_EQ(run.Err.rfind(test.Err, 0), 0u) << test.Name << ": " << run.Err;
        EXPECT_EQ(run.Out, "") << test.Name;
        EXPECT_FALSE(fs::exists(Out)) << test.Name;
        // Even the cases aimed at tiles.chr or its links must leave its single zero tile intact.
        EXPECT_EQ(ReadFile(Tiles), ZeroTile) << test.Name;
    }
    // No temporary file is left behind by a failed write.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 5);
}

TEST(Zedrin, HelpListsCompress) {
    // The top-level help must mention the 255-tile limit.
    EXPECT_NE(RunCli({"--help"}).Out.find("code up to 255 tiles"), std::string::npos);
    // Asking compress for help is a success, status 0, and its text names --verify and "cheap".
    const TRun help = RunCli({"compress", "--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("--verify"), std::string::npos);
    EXPECT_NE(help.Out.find("cheap"), std::string::npos);
}

}  // namespace
