// Standard output as scripts meet it: named by a path, full, closed, or a pipe whose reader has
// gone. Only a real process shows these, so the program runs under /bin/sh.
#include "CliTestSupport.h"

namespace {

namespace fs = std::filesystem;

const TBytes Checkerboard = {0x01, 0x03, 0x60, 0x07, 0xF0};
const TBytes CheckerboardTile = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0, 0, 0, 0, 0, 0, 0, 0};
const std::string Report = "Размер архива - 6 байт\nАрхив находятся в интервале - $000004 - $000009\n";

class StandardOutput : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        TBytes image = Checkerboard;
        image.insert(image.begin(), 4, 0x11);
        WriteFile(Dir / "img.bin", image);
        WriteFile(Dir / "tile.chr", CheckerboardTile);
    }
};

TEST_F(StandardOutput, NamedByAPathIsTakenAsTheDash) {
    const struct {
        const char* Script;
        const char* Data;
        TBytes Expected;
        std::string Err;
    } cases[] = {
        {"$Z decompress img.bin -s 4 -o /dev/stdout >v.bin", "v.bin", CheckerboardTile, Report},
        {"$Z decompress img.bin -s 4 -o /dev/stdout | cat >v.bin", "v.bin", CheckerboardTile, Report},
        {"$Z compress tile.chr -o /dev/stdout >v.bin",
         "v.bin",
         {0x01, 0x03, 0x60, 0x07, 0xF0},
         "Packed stream: 5 bytes, 1 tile in 1 segment\n"},
    };
    for (const auto& test : cases) {
        const TRun run = RunShell(test.Script, Dir);
        EXPECT_EQ(run.Status, 0) << test.Script << ": " << run.Err;
        EXPECT_EQ(run.Err, test.Err) << test.Script;
        EXPECT_EQ(ReadFile(Dir / test.Data), test.Expected) << test.Script;
    }
}

TEST_F(StandardOutput, ThatCannotTakeTheTextEndsTheRunWithStatus3) {
    const std::string full = "zedrin: cannot write standard output: No space left on device\n";
    const std::string closed = "zedrin: cannot write standard output: Bad file descriptor\n";
    const struct {
        const char* Script;
        std::string Err;
    } cases[] = {
        {"$Z --help >/dev/full", full},
        {"$Z --version >/dev/full", full},
        {"$Z compress --help >/dev/full", full},
        {"$Z decompress img.bin -s 4 -o out.chr >/dev/full", full},
        {"$Z --help >&-", closed},
        // Closed at start: the tiles' file must not take descriptor 1 and with it the report.
        {"$Z decompress img.bin -s 4 -o out.chr >&-", closed},
        {"$Z compress - -o out.chr <&-", "zedrin: cannot read standard input: Bad file descriptor\n"},
    };
    for (const auto& test : cases) {
        const TRun run = RunShell(test.Script, Dir);
        EXPECT_EQ(run.Status, 3) << test.Script;
        EXPECT_EQ(run.Err, test.Err) << test.Script;
        if (fs::exists(Dir / "out.chr")) {
            EXPECT_EQ(ReadFile(Dir / "out.chr"), CheckerboardTile) << test.Script;
        }
        fs::remove(Dir / "out.chr");
    }

    // The reader is gone before zedrin writes: EPIPE, not a silent death by SIGPIPE.
    const TRun pipe = RunShell("(sleep 1; $Z --help; echo $? >status) | true", Dir);
    EXPECT_EQ(pipe.Err, "zedrin: cannot write standard output: Broken pipe\n");
    EXPECT_EQ(AsText(ReadFile(Dir / "status")), "3\n");
}

}  // namespace
