// How zedrin replaces the files it writes, tried as a user would try it: the real program under a
// shell, with limits, links, permissions and signals.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <set>

#include "CliTestSupport.h"

namespace {

namespace fs = std::filesystem;

const TBytes ZeroTile(16, 0);
const TBytes ZeroTileStream = {0x01, 0x00, 0x0F, 0xE0};

// The shell's status of a command line, as $? gives it (128 + n for a signal).
int Shell(const std::string& script) {
    const int status = std::system(("/bin/sh -c '" + script + "'").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Zedrin() { return ZEDRIN_BINARY; }

bool Available(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

std::string ReadText(const fs::path& path) {
    const TBytes bytes = ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

class ReplaceOutput : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::permissions(Dir, fs::perms::all);
        Tiles = Dir / "tiles.chr";
        WriteFile(Tiles, ZeroTile);
        Image = Dir / "image.bin";
        WriteFile(Image, ZeroTileStream);
    }
    // The command that writes OUT, for each subcommand that writes one.
    std::vector<std::string> CommandsWriting(const fs::path& out) const {
        return {Zedrin() + " compress " + Tiles.string() + " -q -o " + out.string(),
                Zedrin() + " decompress " + Image.string() + " -q -o " + out.string()};
    }
    fs::path Tiles;
    fs::path Image;
};

// A write that fails half-way (a file size limit) must not cut the file that a link leads to.
TEST_F(ReplaceOutput, AFailedWriteThroughALinkLeavesItsTargetWhole) {
    const std::string precious(8192, 'p');
    WriteFile(Dir / "precious.bin", TBytes(precious.begin(), precious.end()));
    fs::create_symlink("precious.bin", Dir / "out.bin");
    // Outputs of some kilobytes: 255 tiles of noise to compress, 255 tiles of colour 0 to decode.
    TBytes noise(16 * 255);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : noise)
        byte = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    WriteFile(Tiles, noise);
    WriteFile(Image, TBytes{0xFF, 0x00});
    for (const std::string& command : CommandsWriting(Dir / "out.bin")) {
        EXPECT_EQ(Shell("ulimit -f 2; trap \"\" XFSZ; " + command), 3) << command;
        EXPECT_EQ(ReadText(Dir / "precious.bin"), precious) << command;
        EXPECT_TRUE(fs::is_symlink(Dir / "out.bin"));
        EXPECT_EQ(NamesIn(Dir), (std::set<std::string>{"image.bin", "out.bin", "precious.bin", "tiles.chr"}));
    }
}

TEST_F(ReplaceOutput, LinksStayLinksWhetherTheirTargetExistsOrNot) {
    WriteFile(Dir / "old.bin", TBytes(100, 0x77));
    fs::create_symlink("old.bin", Dir / "link.bin");
    fs::create_symlink("made.bin", Dir / "dangling.bin");
    for (const char* name : {"link.bin", "dangling.bin"}) {
        EXPECT_EQ(Shell(CommandsWriting(Dir / name)[0]), 0) << name;
        EXPECT_TRUE(fs::is_symlink(Dir / name)) << name;
        EXPECT_EQ(ReadFile(Dir / name), ZeroTileStream) << name;
    }
    EXPECT_EQ(ReadFile(Dir / "made.bin"), ZeroTileStream);
}

// Names of up to 255 bytes are the user's to choose, and files that merely look like ours are
// the user's too.
TEST_F(ReplaceOutput, LongNamesAndLookalikeFilesAreNoObstacle) {
    for (const std::size_t length : {243u, 250u, 255u}) {
        const fs::path out = Dir / std::string(length, 'n');
        EXPECT_EQ(Shell(CommandsWriting(out)[0]), 0) << length;
        EXPECT_EQ(ReadFile(out), ZeroTileStream) << length;
        fs::remove(out);
    }
    for (int i = 0; i < 100; ++i)
        WriteFile(Dir / ("out.bin.zedrin-" + std::to_string(i) + ".tmp"), TBytes{1});
    EXPECT_EQ(Shell(CommandsWriting(Dir / "out.bin")[0]), 0);
    EXPECT_EQ(ReadFile(Dir / "out.bin"), ZeroTileStream);
    EXPECT_EQ(NamesIn(Dir).size(), 103u);
}

// What a shell redirection refuses, zedrin refuses, and it blames what refused.
TEST_F(ReplaceOutput, AnUnprivilegedUserCannotReplaceWhatItMayNotWrite) {
    const bool asRoot = ::geteuid() == 0;
    if (asRoot && !Available("setpriv")) GTEST_SKIP() << "setpriv is not here to drop root's rights";
    const std::string asUser = asRoot ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const fs::path readOnly = Dir / "ro.bin";
    WriteFile(readOnly, TBytes{'o', 'l', 'd'});
    ::chmod(readOnly.c_str(), 0444);
    const fs::path locked = Dir / "locked";
    fs::create_directories(locked);
    WriteFile(locked / "out.bin", TBytes{'o', 'l', 'd'});
    ::chmod((locked / "out.bin").c_str(), 0666);
    ::chmod(locked.c_str(), 0555);
    ::chmod(Tiles.c_str(), 0644);

    const std::string err = (Dir / "err.txt").string();
    EXPECT_EQ(Shell(asUser + CommandsWriting(readOnly)[0] + " 2>" + err), 3);
    EXPECT_EQ(ReadText(err), "zedrin: cannot create '" + readOnly.string() + "': Permission denied\n");
    EXPECT_EQ(ReadText(readOnly), "old");

    EXPECT_EQ(Shell(asUser + CommandsWriting(locked / "out.bin")[0] + " 2>" + err), 3);
    EXPECT_EQ(ReadText(err), "zedrin: cannot create '" + (locked / "out.bin").string() + "': the folder '" +
                                 locked.string() +
                                 "' does not let a file be made in it: Permission denied\n");
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(ReadText(locked / "out.bin"), "old");
    EXPECT_EQ(NamesIn(locked), std::set<std::string>{"out.bin"});
}

// A write held up by the tracer is the moment a user presses Ctrl+C or a script sends TERM.
TEST_F(ReplaceOutput, ASignalDuringTheWriteLeavesTheOldFileAndNoTemporaryOne) {
    if (!Available("strace") || Shell("strace -o /dev/null true") != 0)
        GTEST_SKIP() << "strace is not here, or may not trace";
    // A shell cannot undo a signal ignored when it started (this test under "cmd &" has SIGINT
    // ignored), so the shell and the program it runs start from the defaults here.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            std::signal(signal, SIG_DFL);
    }
    const fs::path out = Dir / "out.bin";
    for (const auto& [signal, status] :
         {std::pair{"INT", 130}, std::pair{"TERM", 143}, std::pair{"HUP", 129}}) {
        WriteFile(out, TBytes{'o', 'l', 'd'});
        ::chmod(out.c_str(), 0600);
        // In the foreground, as a shell runs a command (its background jobs ignore SIGINT).
        const std::string script = "(sleep 0.5; pkill -" + std::string(signal) +
                                   " -P $(pgrep -P $$ -x strace)) & strace -o /dev/null -e trace=write "
                                   "-e inject=write:delay_enter=1500000 " +
                                   CommandsWriting(out)[0] + "; status=$?; wait; exit $status";
        EXPECT_EQ(Shell(script), status) << signal;
        EXPECT_EQ(ReadText(out), "old") << signal;
        EXPECT_EQ(NamesIn(Dir), (std::set<std::string>{"image.bin", "out.bin", "tiles.chr"})) << signal;
    }
}

// insert rewrites the user's own image, the file that matters most: through a link, under a size
// limit, for a user who may not write it, and under a signal, it is whole or untouched.
TEST_F(ReplaceOutput, InsertRewritesTheImageWholeOrNotAtAll) {
    TBytes game = ZeroTileStream;
    game.resize(8192, 0x33);
    const fs::path image = Dir / "game.bin";
    WriteFile(image, game);
    ::chmod(image.c_str(), 0640);
    fs::create_symlink("game.bin", Dir / "link.bin");
    WriteFile(Dir / "packed.bin", ZeroTileStream);
    const std::string insert = Zedrin() + " insert " + (Dir / "link.bin").string() + " -s 0 " +
                               (Dir / "packed.bin").string() + " --fill 0x44 --room 16 -q";
    const std::set<std::string> names = {"game.bin", "image.bin", "link.bin", "packed.bin", "tiles.chr"};

    EXPECT_EQ(Shell("ulimit -f 2; trap \"\" XFSZ; " + insert), 3);
    EXPECT_EQ(ReadFile(image), game);
    EXPECT_EQ(NamesIn(Dir), names);

    if (::geteuid() != 0 || Available("setpriv")) {
        const std::string asUser =
            ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
        ::chmod(image.c_str(), 0644);
        EXPECT_EQ(Shell(asUser + insert + " 2>/dev/null"), 3);
        EXPECT_EQ(ReadFile(image), game);
        ::chmod(image.c_str(), 0640);
    }

    if (Available("strace") && Shell("strace -o /dev/null true") == 0) {
        const std::string script =
            "(sleep 0.5; pkill -TERM -P $(pgrep -P $$ -x strace)) & strace -o /dev/null -e trace=write "
            "-e inject=write:delay_enter=1500000 " +
            insert + "; status=$?; wait; exit $status";
        EXPECT_EQ(Shell(script), 143);
        EXPECT_EQ(ReadFile(image), game);
        EXPECT_EQ(NamesIn(Dir), names);
    }

    ASSERT_EQ(Shell(insert), 0);
    TBytes expected = game;
    std::fill(expected.begin() + 4, expected.begin() + 16, 0x44);
    EXPECT_EQ(ReadFile(image), expected);
    EXPECT_TRUE(fs::is_symlink(Dir / "link.bin"));
    struct stat info {};
    ASSERT_EQ(::stat(image.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(NamesIn(Dir), names);
}

}  // namespace
