/*
 * Runs the decompress command end to end and checks its tiles, its report, its exit status and
 * messages, and that failed runs leave files as they were. The fixture writes image.bin as 6699
 * (0x1A2B) bytes of 0x11 followed by the 5-byte Checkerboard stream, 6704 bytes in all, and most
 * tests decode it at $1A2B into CheckerboardTile. DecodeWindow gives the library's own decoding to
 * compare against on real images. Other tests cover batches of offsets, pipes and FIFOs, writers
 * that keep a FIFO open, help and version, and a file that reads shorter than its size.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "CliTestSupport.h"
#include "PackedFormat.h"

namespace {

namespace fs = std::filesystem;

const TBytes Checkerboard = {0x01, 0x03, 0x60, 0x07, 0xF0};  // one tile of 0 1 0 1 ..., 5 bytes
// Eight bytes of 0x55 and eight zero bytes, sixteen in all like every tile in these tests.
const TBytes CheckerboardTile = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0, 0, 0, 0, 0, 0, 0, 0};

// Gives each test a fresh image.bin in Dir; a test may rewrite it.
class DecompressCommand : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        Image = Dir / "image.bin";
        // 0x11 filler before the stream; 0x1A2B + 5 = 6704 bytes, so $1A30 is the first offset
        // outside the file.
        TBytes bytes(0x1A2B + Checkerboard.size(), 0x11);
        std::copy(Checkerboard.begin(), Checkerboard.end(), bytes.begin() + 0x1A2B);
        WriteFile(Image, bytes);
    }
    fs::path Image;
};

// Decodes with the library at most ReadWindowBytes from offset, fewer near the end, for example 3
// bytes at image.size() - 3; offset must be at most image.size().
TBytes DecodeWindow(const TBytes& image, std::size_t offset) {
    const std::size_t length = std::min<std::size_t>(image.size() - offset, PackedFormat::ReadWindowBytes);
    return DecodeAlone(std::span(image).subspan(offset, length)).Tiles;
}

TEST_F(DecompressCommand, DecodesAtOffsetsOfRealImages) {
    // Skipped, not failed, when the corpus folder is absent.
    if (!fs::is_directory(CorpusDir() / "rom")) GTEST_SKIP() << "no corpus at " << CorpusDir();
    for (const auto& entry : fs::directory_iterator(CorpusDir() / "rom")) {
        const TBytes image = ReadFile(entry.path());
        // Offsets at the start, inside, and near the end, where the file's end cuts the window
        // short, down to its last byte.
        for (const std::size_t offset : {std::size_t{0}, std::size_t{16}, std::size_t{0x1A2B},
                                         image.size() - 8192, image.size() - 3, image.size() - 1}) {
            const fs::path out = Dir / "tiles.chr";
            const TRun run = RunCli({"decompress", entry.path().string(), "--offset", std::to_string(offset),
                                     "-o", out.string()});
            ASSERT_EQ(run.Status, 0) << run.Err;
            // The command's tiles must equal the library's decoding of the same window.
            EXPECT_EQ(ReadFile(out), DecodeWindow(image, offset)) << entry.path() << " at " << offset;
            // Only the start of the report's first line is checked, since its numbers vary with
            // the image.
            EXPECT_EQ(run.Out.rfind("Размер архива - ", 0), 0u) << run.Out;
        }
    }
}

TEST_F(DecompressCommand, WritesTilesAndPrintsTheReport) {
    const fs::path out = Dir / "out.chr";
    // '$' marks hexadecimal and lower-case digits are taken: $1a2b is 6699.
    const TRun run = RunCli({"decompress", Image.string(), "-s", "$1a2b", "-o", out.string()});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadFile(out), CheckerboardTile);
    // The stream has 5 bytes; the reader's last pair takes the byte after it, counted in the report.
    EXPECT_EQ(run.Out, "Размер архива - 6 байт\nАрхив находятся в интервале - $001A2B - $001A30\n");
    EXPECT_EQ(run.Err, "");
}

TEST_F(DecompressCommand, TilesToStandardOutputSendTheReportToStandardError) {
    // 6699 in decimal is $1A2B; with the tiles on standard output, the same report moves to
    // standard error.
    const TRun run = RunCli({"decompress", Image.string(), "--offset=6699", "-o", "-"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(TBytes(run.Out.begin(), run.Out.end()), CheckerboardTile);
    EXPECT_EQ(run.Err, "Размер архива - 6 байт\nАрхив находятся в интервале - $001A2B - $001A30\n");
}

TEST_F(DecompressCommand, QuietPrintsNothingAndTheOffsetDefaultsToZero) {
    // A stream that gives no tiles, read at offset 0, the default when no -s is given.
    WriteFile(Image, {0x00, 0x00, 0x55});
    const fs::path out = Dir / "out.chr";
    // An old out.chr of three bytes must be replaced, not kept or added to.
    WriteFile(out, {1, 2, 3});
    const TRun run = RunCli({"decompress", Image.string(), "-q", "-o", out.string()});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "");
    EXPECT_TRUE(fs::exists(out));
    EXPECT_EQ(fs::file_size(out), 0u);  // no tiles: an empty file replaces the old one
}

TEST_F(DecompressCommand, WarnsWhenTheStreamRunsPastTheEndOfTheFile) {
    WriteFile(Image, {0x01, 0xFF});  // one tile, table flag 1, seven repeats, then nothing
    const TRun run = RunCli({"decompress", Image.string(), "-o", (Dir / "out.chr").string()});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Running short is only a warning: status 0, and the missing byte is taken as 0.
    EXPECT_EQ(run.Err, "zedrin: warning: the stream runs 1 byte past the end of '" + Image.string() +
                           "'; they were read as 0\n");
}

// Each case must fail with its status and message prefix, print nothing on standard output, create
// no out.chr and leave image.bin unchanged; in this table 3 goes with opening, creating or writing
// files, 1 with offset values, 2 with the command line.
TEST_F(DecompressCommand, FailuresNameTheFileAndWriteNothing) {
    const fs::path out = Dir / "out.chr";
    // A symbolic and a hard link to the image, so writing onto the input is caught under another
    // name too; hard.bin also stands as a file where a folder is needed.
    fs::create_symlink(Image, Dir / "link.bin");
    fs::create_hard_link(Image, Dir / "hard.bin");
    const std::string image = Image.string();
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        int Status;
        std::string ErrStart;
    } cases[] = {
        {"missing file",
         {"decompress", (Dir / "none.bin").string(), "-o", out.string()},
         3,
         "zedrin: cannot open '" + (Dir / "none.bin").string() + "': No such file or directory"},
        {"folder as image",
         {"decompress", Dir.string(), "-o", out.string()},
         3,
         "zedrin: cannot open '" + Dir.string() + "': "},
        {"bad offset",
         {"decompress", image, "-s", "1A2B", "-o", out.string()},
         1,
         "zedrin: invalid offset '1A2B'"},
        {"negative offset",
         {"decompress", image, "-s", "-1", "-o", out.string()},
         1,
         "zedrin: offset -1 is negative\n"},
        {"offset that reads as negative",
         {"decompress", image, "-s", "$80000000", "-o", out.string()},
         1,
         "zedrin: offset $80000000 is beyond the largest offset, $7FFFFFFF\n"},
        {"several offsets into one file",
         {"decompress", image, "-s", "0", "-s", "1", "-o", (Dir / "hard.bin").string()},
         2,
         "zedrin: with several offsets, -o names a folder or a name with {offset} in it"},
        {"several offsets into standard output",
         {"decompress", image, "-s", "0", "-s", "1", "-o", "-"},
         2,
         "zedrin: with several offsets, -o names a folder or a name with {offset} in it"},
        {"a batch's folder that cannot be made",
         {"decompress", image, "-s", "0", "-s", "1", "-o", (Dir / "hard.bin" / "banks").string()},
         3,
         "zedrin: cannot create the folder '" + (Dir / "hard.bin" / "banks").string() +
             "': Not a directory\n"},
        {"offset past the end of a stream",
         {"decompress", "-", "-s", "5", "-o", out.string()},
         1,
         "zedrin: offset 5 lies outside standard input (0 bytes)\n"},
        {"offset at the size",
         {"decompress", image, "-s", "6704", "-o", out.string()},
         1,
         "zedrin: offset 6704 lies outside '" + image + "' (6704 bytes)"},
        {"folder that does not exist",
         {"decompress", image, "-o", (Dir / "no" / "out.chr").string()},
         3,
         "zedrin: cannot create '" + (Dir / "no" / "out.chr").string() + "': No such file or directory"},
        {"output onto the input",
         {"decompress", image, "-o", image},
         3,
         "zedrin: cannot create '" + image + "': it is the input file"},
        {"output onto a link to the input",
         {"decompress", image, "-o", (Dir / "link.bin").string()},
         3,
         "zedrin: cannot create '" + (Dir / "link.bin").string() + "': it is the input file"},
        {"output onto a hard link",
         {"decompress", image, "-o", (Dir / "hard.bin").string()},
         3,
         "zedrin: cannot create '" + (Dir / "hard.bin").string() + "': it is the input file"},
        {"disk full",
         {"decompress", image, "-s", "$1A2B", "-o", "/dev/full"},
         3,
         "zedrin: cannot write '/dev/full': No space left on device"},
        {"no output",
         {"decompress", image},
         2,
         "zedrin: decompress: --output is required; try 'zedrin decompress --help'"},
        {"two images",
         {"decompress", image, image, "-o", out.string()},
         2,
         "zedrin: decompress: one operand too many: '" + image + "'; try 'zedrin decompress --help'"},
        {"unknown option",
         {"decompress", image, "-x", "-o", out.string()},
         2,
         "zedrin: decompress: unknown option '-x'; try 'zedrin decompress --help'"},
        {"offset without value",
         {"decompress", image, "-o", out.string(), "-s"},
         2,
         "zedrin: decompress: --offset: 1 required OFFSET missing"},
        {"an operand after --",
         {"decompress", image, "-o", out.string(), "--", "extra"},
         2,
         "zedrin: decompress: one operand too many: 'extra'; try 'zedrin decompress --help'"},
        {"tiles and sheet under one name",
         {"decompress", image, "-o", out.string(), "--png", out.string()},
         2,
         "zedrin: the tiles and the sheet cannot both go to '" + out.string() + "'"},
        {"tiles and sheet by one pattern",
         {"decompress", image, "-s", "0", "-s", "1", "-o", (Dir / "{offset}.x").string(), "--png",
          (Dir / "{offset}.x").string()},
         2,
         "zedrin: the tiles and the sheet cannot both go to '" + (Dir / "000000.x").string() + "'"},
        {"no command", {}, 2, "zedrin: no command given"},
        {"unknown command", {"explode"}, 2, "zedrin: unknown command 'explode'; try 'zedrin --help'"},
    };
    // Read before the cases, to check that none of them, failed writes included, changed the
    // image.
    const TBytes before = ReadFile(Image);
    for (const auto& test : cases) {
        // No input is piped, so '-' reads an empty standard input: offset 5 lies outside its 0
        // bytes.
        const TRun run = RunCli(test.Args);
        EXPECT_EQ(run.Status, test.Status) << test.Name << ": " << run.Err;
        EXPECT_EQ(run.Err.rfind(test.ErrStart, 0), 0u) << test.Name << ": " << run.Err;
        EXPECT_EQ(run.Out, "") << test.Name;
        EXPECT_FALSE(fs::exists(out)) << test.Name;
        EXPECT_EQ(ReadFile(Image), before) << test.Name;
    }
    // No temporary file is left behind by a failed write.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 3);
}

// A sheet that cannot be written leaves the tiles file as it was: nothing is replaced until every
// output of the run is ready.
TEST_F(DecompressCommand, AFailedSheetLeavesTheTilesAsTheyWere) {
    // keep.chr holds other bytes that a failed run must leave as they are.
    const fs::path keep = Dir / "keep.chr";
    const TBytes mine = {'m', 'i', 'n', 'e'};
    WriteFile(keep, mine);
    // The tiles can be decoded and written, but the sheet's folder does not exist.
    const TRun run = RunCli({"decompress", Image.string(), "-s", "$1A2B", "-o", keep.string(), "--png",
                             (Dir / "no" / "x.png").string()});
    EXPECT_EQ(run.Status, 3);
    EXPECT_EQ(run.Err.rfind("zedrin: cannot create '" + (Dir / "no" / "x.png").string() + "'", 0), 0u)
        << run.Err;
    EXPECT_EQ(ReadFile(keep), mine);
    // Two entries, image.bin and keep.chr: neither the 'no' folder nor a temporary file may
    // remain.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 2) << "a file was left";
}

// A stream whose first row repeats the row before it: what it decodes to shows what PrevRow held.
const TBytes RepeatsTheRowBefore = {0x01, 0xFF, 0x80};

TEST_F(DecompressCommand, BatchWritesAFilePerOffsetAsSeparateRunsWould) {
    TBytes bytes = ReadFile(Image);
    // 6704, the old size of the file, is $1A30.
    bytes.insert(bytes.end(), RepeatsTheRowBefore.begin(), RepeatsTheRowBefore.end());  // at $1A30
    WriteFile(Image, bytes);
    const fs::path folder = Dir / "tiles";
    // Only the first case's folder exists beforehand; the second must be made with its parent.
    fs::create_directory(folder);
    const struct {
        const char* Name;
        std::string Output;
        fs::path First, Second;
    } cases[] = {
        {"folder", folder.string(), folder / "001A2B.chr", folder / "001A30.chr"},
        {"folder made when missing", (Dir / "new" / "tiles").string(), Dir / "new" / "tiles" / "001A2B.chr",
         Dir / "new" / "tiles" / "001A30.chr"},
        {"pattern", (Dir / "bank-{offset}.bin").string(), Dir / "bank-001A2B.bin", Dir / "bank-001A30.bin"},
    };
    for (const auto& test : cases) {
        // $FFFFFFFF is refused while the other two offsets are still written, and the run ends
        // with status 1; 6704 is decimal for $1A30.
        const TRun run = RunCli({"decompress", Image.string(), "-s", "$1A2B", "-s", "$FFFFFFFF", "-s", "6704",
                                 "-o", test.Output});
        EXPECT_EQ(run.Status, 1) << test.Name;
        // Names carry the offset as six upper-case hex digits.
        EXPECT_EQ(ReadFile(test.First), CheckerboardTile) << test.Name;
        // Not the checkerboard's last row: the decoding started from the row of no colour.
        EXPECT_EQ(ReadFile(test.Second), TBytes(16, 0xFF)) << test.Name;
        EXPECT_EQ(run.Err, "zedrin: offset $FFFFFFFF is beyond the largest offset, $7FFFFFFF\n") << test.Name;
        // The second report covers the 3-byte stream and the byte after it, $1A30 to $1A33, 4
        // bytes; the refused offset adds no report.
        EXPECT_EQ(run.Out,
                  "Размер архива - 6 байт\nАрхив находятся в интервале - $001A2B - $001A30\n"
                  "Размер архива - 4 байт\nАрхив находятся в интервале - $001A30 - $001A33\n")
            << test.Name;
    }
}

// Standard input, and a FIFO by name, are read as streams: skipped up to the offset, read no
// further than the window.
TEST_F(DecompressCommand, ReadsStreams) {
    const std::string image = AsText(ReadFile(Image));
    const fs::path out = Dir / "out.chr";
    // The whole image piped in gives the same tile as the file.
    const TRun piped = RunCli({"decompress", "-", "-s", "$1A2B", "-o", out.string()}, image);
    ASSERT_EQ(piped.Status, 0) << piped.Err;
    EXPECT_EQ(ReadFile(out), CheckerboardTile);

    // Standard input holds 6704 bytes, so $1A30 = 6704 lies just outside; only that offset is
    // refused.
    const TRun outside = RunCli({"decompress", "-", "-s", "$1A2B", "-s", "$1A30", "-o", Dir.string()}, image);
    EXPECT_EQ(outside.Status, 1);
    EXPECT_EQ(outside.Err, "zedrin: offset $1A30 lies outside standard input (6704 bytes)\n");

    // A FIFO whose writer never stops: the run ends all the same, having read only the window.
    const TRun fifo = RunShell(
        "mkfifo fifo || exit 98\n{ head -c 6699 /dev/zero; printf '\\001\\003\\140\\007\\360'; cat "
        "/dev/zero; } "
        ">fifo 2>/dev/null & timeout 20 $Z decompress fifo -s '$1a2b' -o fifo.chr -q; echo $?",
        Dir);
    // Status 0 means decompress stopped reading by itself, before the timeout.
    EXPECT_EQ(fifo.Out, "0\n") << fifo.Err;
    EXPECT_EQ(ReadFile(Dir / "fifo.chr"), CheckerboardTile);
}

// A writer that sends a whole stream and keeps its end open: each command that reads one stream
// ends once the stream has come, rather than wait for the read window or the writer's end.
TEST_F(DecompressCommand, DoesNotWaitForAWriterThatStaysOpen) {
    // Runs decompress, info and insert in turn on a FIFO whose writer sends the 5-byte stream and
    // then keeps it open through exec sleep 60; each must exit 0 within 20 seconds, and kill $!
    // ends the writer before the next.
    const TRun run = RunShell(
        "head -c 64 /dev/zero > img.bin\n"
        "for cmd in 'decompress fifo -o o.chr -q' 'info fifo' 'insert img.bin -s 0 fifo --room 16 -q'; do\n"
        "  rm -f fifo; mkfifo fifo || exit 98\n"
        "  { printf '\\001\\003\\140\\007\\360'; exec sleep 60; } >fifo &\n"
        "  timeout 20 $Z $cmd >/dev/null 2>&1; echo \"$? $cmd\"; kill $!\n"
        "done",
        Dir);
    // Each line is a command's status and the command, so a failing or hanging one is named.
    EXPECT_EQ(run.Out,
              "0 decompress fifo -o o.chr -q\n0 info fifo\n0 insert img.bin -s 0 fifo --room 16 -q\n")
        << run.Err;
    // The decompress pass must also have written the checkerboard tile.
    EXPECT_EQ(ReadFile(Dir / "o.chr"), CheckerboardTile);
}

TEST(Zedrin, HelpAndVersion) {
    const TRun version = RunCli({"--version"});
    EXPECT_EQ(version.Status, 0);
    // The version line is pinned exactly.
    EXPECT_EQ(version.Out, "zedrin 1.2.0.0\n");
    const TRun help = RunCli({"--help"});
    EXPECT_EQ(help.Status, 0);
    // Help need only mention the command and the exit statuses; the rest of its wording is free.
    EXPECT_NE(help.Out.find("decompress "), std::string::npos);
    EXPECT_NE(help.Out.find("Exit status"), std::string::npos);
    const TRun commandHelp = RunCli({"decompress", "--help"});
    EXPECT_EQ(commandHelp.Status, 0);
    EXPECT_NE(commandHelp.Out.find("--offset"), std::string::npos);
}

}  // namespace

namespace {

// A file that reads shorter than its size said, as one truncated meanwhile: an attribute file of
// the kernel reports a page but holds a few bytes.
using ShortRead = TempDirTest;

TEST_F(ShortRead, EndsDecompressWithTheFileAndTheReason) {
    const std::filesystem::path shortFile = "/sys/devices/system/cpu/online";
    std::error_code error;
    const auto size = std::filesystem::file_size(shortFile, error);
    // Skipped where the file is missing or reads back no shorter than its stated size, so the run
    // happens only when a short read is sure.
    if (error || size <= ReadFile(shortFile).size())
        GTEST_SKIP() << "no file here reads shorter than its size";
    const std::string out = (Dir / "short-read.out").string();
    const TRun run = RunCli({"decompress", shortFile.string(), "-o", out});
    // Status 3 with the file's name and the reason, and no output file is created.
    EXPECT_EQ(run.Status, 3);
    EXPECT_EQ(run.Err, "zedrin: cannot read '" + shortFile.string() + "': the file ends early\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
