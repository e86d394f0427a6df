// zedrin diff and zedrin patch: patches through files and pipes, their reports, and refusals that
// leave every file as it was.
#include "CliTestSupport.h"

namespace {

// Adds i/256 to i*31 + seed so the pattern shifts in each 256-byte block instead of repeating.
// Another seed gives a different image of the same size, which the CRC-32 check, not the size
// check, has to refuse.
TBytes Image(std::size_t size, std::uint8_t seed) {
    TBytes image(size);
    for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 31 + seed + i / 256);
    return image;
}

class PatchCommand : public TempDirTest {
protected:
    // Each test starts with a.bin of 4096 bytes and b.bin, which is the same bytes with three set
    // to 0xAA at offset 100 and then cut to 4000 bytes, so a patch between them both changes bytes
    // and truncates.
    void SetUp() override {
        TempDirTest::SetUp();
        Original = Image(4096, 0);
        Changed = Original;
        std::fill_n(Changed.begin() + 100, 3, 0xAA);
        Changed.resize(4000);
        WriteFile(Dir / "a.bin", Original);
        WriteFile(Dir / "b.bin", Changed);
    }
    std::string At(const char* name) const { return (Dir / name).string(); }
    TBytes Original, Changed;
};

TEST_F(PatchCommand, RoundTripsInEitherFormatWithTheirReports) {
    // The patch format follows the extension of the -o file, here written in capitals. The report
    // gives the patch size, the count of changed bytes and the new length.
    const TRun ips = RunCli({"diff", At("a.bin"), At("b.bin"), "-o", At("fix.IPS")});
    ASSERT_EQ(ips.Status, 0) << ips.Err;
    EXPECT_EQ(ips.Out, "'" + At("fix.IPS") + "': an IPS patch of 19 bytes; it changes 99 bytes of '" +
                           At("a.bin") + "' (4096 bytes) and cuts it to 4000 bytes\n");
    const TRun bps = RunCli({"diff", At("a.bin"), At("b.bin"), "-o", At("fix.bps")});
    ASSERT_EQ(bps.Status, 0) << bps.Err;
    EXPECT_NE(bps.Out.find("; CRC-32 $4E30EEB1 of the source, $76C2AC71 of the target\n"), std::string::npos)
        << bps.Out;

    // Both patches must rebuild b.bin exactly from a.bin, while a.bin itself stays as it was.
    for (const char* patch : {"fix.IPS", "fix.bps"}) {
        const TRun run = RunCli({"patch", At("a.bin"), At(patch), "-o", At("c.bin")});
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(ReadFile(Dir / "c.bin"), Changed) << patch;
        EXPECT_NE(run.Out.find("99 bytes changed, cut to 4000 bytes\n"), std::string::npos) << run.Out;
    }
    EXPECT_EQ(ReadFile(Dir / "a.bin"), Original);
}

TEST_F(PatchCommand, ChainsThroughStandardStreams) {
    // The format by --format where PATCH is '-'; the report then goes to standard error.
    const TRun diff = RunCli({"diff", At("a.bin"), "-", "-o", "-", "--format", "bps"}, AsText(Changed));
    ASSERT_EQ(diff.Status, 0) << diff.Err;
    // A BPS patch begins with BPS1, so standard output holds the patch alone and the report cannot
    // be mixed into it.
    EXPECT_EQ(diff.Out.substr(0, 4), "BPS1");
    EXPECT_EQ(diff.Err.rfind("Standard output: a BPS patch of ", 0), 0u) << diff.Err;
    // The patch from the first run feeds the second run through standard input; -q keeps its
    // report off standard error, which must then stay empty.
    const TRun patch = RunCli({"patch", At("a.bin"), "-", "-o", "-", "-q"}, diff.Out);
    ASSERT_EQ(patch.Status, 0) << patch.Err;
    EXPECT_EQ(AsBytes(patch.Out), Changed);
    EXPECT_EQ(patch.Err, "");
}

TEST_F(PatchCommand, RefusalsWriteNothing) {
    ASSERT_EQ(RunCli({"diff", At("a.bin"), At("b.bin"), "-o", At("fix.bps")}).Status, 0);
    TBytes patch = ReadFile(Dir / "fix.bps");
    // One byte less ends the patch inside its trailing CRC-32s, and one zero byte more leaves data
    // past its end; both must be refused.
    TBytes cut(patch.begin(), patch.end() - 1), longer = patch;
    longer.push_back(0);
    WriteFile(Dir / "cut.bps", cut);
    WriteFile(Dir / "longer.bps", longer);
    WriteFile(Dir / "text.bps", AsBytes("no patch at all"));
    WriteFile(Dir / "other.bin", Image(4096, 1));
    // This is one byte over the 16 MiB that an IPS can reach, so the format limit alone stops the
    // diff.
    WriteFile(Dir / "big.bin", TBytes((1 << 24) + 1));
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        std::string Err;
    };
    const std::string applyFix = "zedrin: cannot apply '" + At("fix.bps") + "' to ";
    // Status 1 marks a patch or image that cannot be used, 2 a command line that cannot be run,
    // and 3 a file that cannot be read or created. The last case, a missing patch, has its status
    // checked but not its message.
    const TCase cases[] = {
        {{"patch", At("other.bin"), At("fix.bps"), "-o", At("out.bin")},
         1,
         applyFix + "'" + At("other.bin") +
             "': this patch was made for another image: its source has CRC-32 $4E30EEB1, this one "
             "$B9CF4D9B\n"},
        {{"patch", At("b.bin"), At("fix.bps"), "-o", At("out.bin")},
         1,
         applyFix + "'" + At("b.bin") +
             "': this patch was made for another image: its source is 4096 bytes, "
             "this one 4000\n"},
        {{"patch", At("a.bin"), At("cut.bps"), "-o", At("out.bin")},
         1,
         "zedrin: cannot apply '" + At("cut.bps") + "' to '" + At("a.bin") +
             "': the patch is cut short: it ends inside its CRC-32s\n"},
        {{"patch", At("a.bin"), At("longer.bps"), "-o", At("out.bin")},
         1,
         "zedrin: cannot apply '" + At("longer.bps") + "' to '" + At("a.bin") +
             "': the patch goes on for 1 bytes after its end\n"},
        {{"patch", At("a.bin"), At("text.bps"), "-o", At("out.bin")},
         1,
         "zedrin: cannot apply '" + At("text.bps") + "' to '" + At("a.bin") +
             "': this is no IPS or BPS patch: it begins with neither \"PATCH\" nor \"BPS1\"\n"},
        {{"diff", At("a.bin"), At("big.bin"), "-o", At("out.ips")},
         1,
         "zedrin: cannot make an IPS patch of '" + At("a.bin") + "' and '" + At("big.bin") +
             "': the changed image is 16777217 bytes, and an IPS reaches only 16777216 (16 MiB): make a "
             "BPS\n"},
        {{"diff", At("a.bin"), At("b.bin"), "-o", At("out.bin")},
         2,
         "zedrin: cannot tell from '" + At("out.bin") +
             "' which patch to write; give --format ips or --format bps; try 'zedrin diff --help'\n"},
        {{"diff", "-", "-", "-o", At("out.ips")},
         2,
         "zedrin: ORIGINAL and CHANGED cannot both be standard input; try 'zedrin diff --help'\n"},
        {{"patch", "-", "-", "-o", At("out.bin")},
         2,
         "zedrin: IMAGE and PATCH cannot both be standard input; try 'zedrin patch --help'\n"},
        {{"patch", At("a.bin"), At("fix.bps"), "-o", At("a.bin")},
         3,
         "zedrin: cannot create '" + At("a.bin") + "': it is the input file '" + At("a.bin") + "'\n"},
        {{"patch", At("a.bin"), At("none.bps"), "-o", At("out.bin")}, 3, ""},
    };
    for (const TCase& c : cases) {
        // out.bin and out.ips are rewritten before each case, so any output that a refused command
        // writes, even an empty one, shows up as a change.
        WriteFile(Dir / "out.bin", AsBytes("as it was"));
        WriteFile(Dir / "out.ips", AsBytes("as it was"));
        const TRun run = RunCli(c.Args);
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        if (!c.Err.empty()) {
            EXPECT_EQ(run.Err, c.Err);
        }
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(AsText(ReadFile(Dir / "out.bin")), "as it was") << run.Err;
        EXPECT_EQ(AsText(ReadFile(Dir / "out.ips")), "as it was") << run.Err;
        // a.bin must survive even in the case that names it as the output.
        EXPECT_EQ(ReadFile(Dir / "a.bin"), Original) << run.Err;
    }
}

// A patch as other programs write it: IPS run records and the size record.
TEST_F(PatchCommand, AppliesWhatOtherProgramsWrite) {
    // The string holds zero bytes, so its length is given; without it the text would stop at the
    // first zero. The expected output shows a run of four '*' written from offset 1 and the size
    // record cutting the 12-byte image to 8.
    WriteFile(Dir / "other.ips",
              AsBytes(std::string("PATCH\x00\x00\x01\x00\x00\x00\x04*EOF\x00\x00\x08", 19)));
    WriteFile(Dir / "abc.bin", AsBytes("ABCDEFGHIJKL"));
    const TRun run = RunCli({"patch", At("abc.bin"), At("other.ips"), "-o", At("out.bin")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(AsText(ReadFile(Dir / "out.bin")), "A****FGH");
}

// insert --patch: the patch of IMAGE to the new image, beside it with -o or instead of it.
class InsertPatch : public PatchCommand {
protected:
    void SetUp() override {
        PatchCommand::SetUp();
        // Eight 16-byte tiles are compressed into a stream that sits at offset 64 of game.bin,
        // between filler bytes, where -s 64 points.
        TBytes tiles = Image(16 * 8, 3);
        WriteFile(Dir / "tiles.chr", tiles);
        const TBytes stream = AsBytes(RunCli({"compress", At("tiles.chr"), "-o", "-"}).Out);
        Game = Join(TBytes(64, 0xEA), stream, TBytes(200, 0xEA));
        WriteFile(Dir / "game.bin", Game);
        // Flipping one bit of a tile makes new.chr differ. expected.bin, written with -o, is the
        // image the patch must rebuild, and game.bin is left untouched.
        tiles[5] ^= 0x10;
        WriteFile(Dir / "new.chr", tiles);
        ASSERT_EQ(RunCli({"insert", At("game.bin"), "-s", "64", At("new.chr"), "--tiles", "--room", "300",
                          "-o", At("expected.bin")})
                      .Status,
                  0);
        Expected = ReadFile(Dir / "expected.bin");
        // Guards against an insert that changes nothing, which would let every patch check below
        // pass without testing anything.
        ASSERT_NE(Expected, Game);
    }
    static TBytes Join(const TBytes& a, const TBytes& b, const TBytes& c) {
        TBytes joined = a;
        joined.insert(joined.end(), b.begin(), b.end());
        joined.insert(joined.end(), c.begin(), c.end());
        return joined;
    }
    // Every insert command in these tests shares this base, with the extra arguments appended at
    // its end.
    std::vector<std::string> Insert(std::initializer_list<std::string> more) const {
        std::vector<std::string> args = {"insert",      At("game.bin"), "-s",     "64",
                                         At("new.chr"), "--tiles",      "--room", "300"};
        args.insert(args.end(), more);
        return args;
    }
    TBytes Game, Expected;
};

TEST_F(InsertPatch, InsteadOfTheImageOrBesideIt) {
    // With --patch and no -o, only the patch is written. No Inserted report appears and game.bin
    // keeps its bytes, yet applying the patch to it gives the image the insert would have made.
    const TRun alone = RunCli(Insert({"--patch", At("fix.bps")}));
    ASSERT_EQ(alone.Status, 0) << alone.Err;
    EXPECT_EQ(alone.Out.rfind("'" + At("fix.bps") + "': a BPS patch of ", 0), 0u) << alone.Out;
    EXPECT_EQ(alone.Out.find("Inserted"), std::string::npos) << alone.Out;
    EXPECT_EQ(ReadFile(Dir / "game.bin"), Game);
    ASSERT_EQ(RunCli({"patch", At("game.bin"), At("fix.bps"), "-o", At("out.bin")}).Status, 0);
    EXPECT_EQ(ReadFile(Dir / "out.bin"), Expected);

    // fix.dat names no format, so --patch-format picks IPS. With -o the new image also goes to
    // new.bin, and the report tells of both the patch and the insert.
    const TRun beside =
        RunCli(Insert({"--patch", At("fix.dat"), "--patch-format", "ips", "-o", At("new.bin")}));
    ASSERT_EQ(beside.Status, 0) << beside.Err;
    EXPECT_NE(beside.Out.find("an IPS patch of "), std::string::npos) << beside.Out;
    EXPECT_NE(beside.Out.find("Inserted "), std::string::npos) << beside.Out;
    EXPECT_EQ(ReadFile(Dir / "new.bin"), Expected);
    EXPECT_EQ(ReadFile(Dir / "game.bin"), Game);
    ASSERT_EQ(RunCli({"patch", At("game.bin"), At("fix.dat"), "-o", At("out.bin")}).Status, 0);
    EXPECT_EQ(ReadFile(Dir / "out.bin"), Expected);
}

TEST_F(InsertPatch, RefusalsWriteNothing) {
    // An unknown extension, a patch over its own input image, and two outputs on standard output
    // are each refused before game.bin is touched or fix.dat is created.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {Insert({"--patch", At("fix.dat")}), "zedrin: cannot tell from '" + At("fix.dat") +
                                                 "' which patch to write; give --patch-format ips or "
                                                 "--patch-format bps; try 'zedrin insert --help'\n"},
        {Insert({"--patch", At("game.bin"), "--patch-format", "bps"}),
         "zedrin: cannot create '" + At("game.bin") + "': it is the input file '" + At("game.bin") + "'\n"},
        {Insert({"--patch", "-", "--patch-format", "bps", "-o", "-"}),
         "zedrin: the new image and the patch cannot both go to standard output; try 'zedrin insert "
         "--help'\n"},
    };
    for (const auto& [args, err] : cases) {
        const TRun run = RunCli(args);
        EXPECT_NE(run.Status, 0);
        EXPECT_EQ(run.Err, err);
        EXPECT_EQ(ReadFile(Dir / "game.bin"), Game);
        EXPECT_FALSE(std::filesystem::exists(Dir / "fix.dat"));
    }
}

}  // namespace
