/*
 * Tests writing a file's new content to a second file beside it and renaming it over the old one
 * on Commit. The tests check that mode and owner are kept, links are followed to their final
 * target, devices and pipes are written in place, and refusals carry a stage and the system's
 * message. They also check that the new file goes away without a commit or on a signal, and that
 * the system calls come in order. Tests that need another user, a file size limit or a signal run
 * their body in a forked child through InChild and are judged by its exit status. This leaves the
 * test process's own identity, limits and handlers unchanged.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "FileReplace.h"
#include "TempDirTest.h"
#include "TestFiles.h"

namespace {

namespace fs = std::filesystem;

// Used as the uid and gid of the unprivileged child and as the foreign owner in the ownership
// test.
constexpr uid_t Nobody = 65534;

// Started as "cmd &" by a non-interactive shell, this program would have SIGINT ignored, and the
// replacing rightly leaves an ignored signal alone; the tests of a signal start where a program
// started from a terminal starts, before anything here installs a handler.
const bool SignalsAtDefault = [] {
    // Only signals found ignored are reset to the default; any other disposition is left as it is.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            std::signal(signal, SIG_DFL);
    }
    return true;
}();

// Returns the permission bits together with the set-user-id, set-group-id and sticky bits, without
// the file type. A failed stat fails the test and gives 0.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Lists the names in a folder, used to prove that no temporary file is left beside the target.
std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Runs body in a child process and returns how the child ended (as waitpid gives it). As root, the
// child first becomes an unprivileged user, so that permission bits mean what they mean to users.
int InChild(const std::function<int()>& body, bool unprivileged = false) {
    // Flushes every stdio stream before the fork, so buffered output is not written once by each
    // process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // Drops supplementary groups, then the group, then the user; after setuid the process
        // could no longer change its group. Exit code 120 marks a failed drop, and no body here
        // returns 120.
        if (unprivileged && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            ::_exit(120);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// Opens the temporary folder to every user, because the unprivileged children create files in it.
class FileReplace : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::permissions(Dir, fs::perms::all);  // an unprivileged child may make files here
    }
};

// Each mode includes one special bit, or none, so losing any of them shows.
TEST_F(FileReplace, ReplacesWholeAndKeepsTheModeLeavingNothingBeside) {
    // The set-user-id, set-group-id and sticky bits are the mode too.
    for (const mode_t mode : {0640, 04755, 02750, 01644}) {
        const fs::path out = Dir / "out.bin";
        WriteText(out, "old content, longer than the new");
        ::chmod(out.c_str(), mode);
        // The new content is shorter than the old, so reading back exactly "new" proves the file
        // was not partly overwritten.
        ReplaceFileContent(out, "new", 3);
        EXPECT_EQ(ReadText(out), "new");
        EXPECT_EQ(ModeOf(out), mode) << std::oct << mode;
        EXPECT_EQ(NamesIn(Dir), std::set<std::string>{"out.bin"});
    }
}

TEST_F(FileReplace, NewFileGetsTheDefaultMode) {
    // With umask 022 a new target comes out 0644, not the 0600 the temporary has while it is being
    // written. The umask is restored before the check.
    const mode_t mask = ::umask(022);
    ReplaceFileContent(Dir / "new.bin", "x", 1);
    ::umask(mask);
    EXPECT_EQ(ModeOf(Dir / "new.bin"), 0644u);
}

TEST_F(FileReplace, WithoutCommitTheOldContentStaysAndTheNewFileGoes) {
    const fs::path out = Dir / "out.bin";
    WriteText(out, "precious");
    {
        // The scope ends without Commit, so leaving it must delete the temporary and keep the
        // target.
        TFileReplacement replacement(out);
        replacement.Write("half", 4);
        // The new file is readable by its owner alone while it is not whole.
        const std::set<std::string> names = NamesIn(Dir);
        // The target and exactly one temporary beside it.
        ASSERT_EQ(names.size(), 2u);
        for (const std::string& name : names) {
            if (name != "out.bin") {
                EXPECT_EQ(ModeOf(Dir / name), 0600u) << name;
            }
        }
    }
    EXPECT_EQ(ReadText(out), "precious");
    EXPECT_EQ(NamesIn(Dir), std::set<std::string>{"out.bin"});
}

TEST_F(FileReplace, LinksStayLinksAndTheirTargetsAreReplacedOrCreated) {
    fs::create_directories(Dir / "real");
    WriteText(Dir / "real" / "target.bin", "old");
    fs::create_symlink("real/target.bin", Dir / "link.bin");
    fs::create_symlink("link.bin", Dir / "link-to-link.bin");
    fs::create_symlink(Dir / "real" / "absent.bin", Dir / "dangling.bin");

    // Through a chain of two links: both stay links, and the file at the end of the chain takes
    // the content.
    ReplaceFileContent(Dir / "link-to-link.bin", "new", 3);
    EXPECT_TRUE(fs::is_symlink(Dir / "link-to-link.bin"));
    EXPECT_TRUE(fs::is_symlink(Dir / "link.bin"));
    EXPECT_EQ(ReadText(Dir / "real" / "target.bin"), "new");

    // The link's target does not exist yet: TargetPath resolves to the absent path, and Commit
    // creates the file there.
    TFileReplacement dangling(Dir / "dangling.bin");
    EXPECT_EQ(dangling.TargetPath(), (Dir / "real" / "absent.bin").string());
    dangling.Write("made", 4);
    dangling.Commit();
    EXPECT_TRUE(fs::is_symlink(Dir / "dangling.bin"));
    EXPECT_EQ(ReadText(Dir / "real" / "absent.bin"), "made");
    // Only the two real files remain in the folder, with no temporary left.
    EXPECT_EQ(NamesIn(Dir / "real"), (std::set<std::string>{"absent.bin", "target.bin"}));
}

TEST_F(FileReplace, AFailedWriteThroughALinkLeavesTheTargetWhole) {
    const std::string precious(4096, 'p');
    WriteText(Dir / "precious.bin", precious);
    fs::create_symlink("precious.bin", Dir / "out.bin");
    // The child ignores SIGXFSZ and caps file size at 1024 bytes, so the 2048-byte write fails
    // with an error instead of killing the child. Exit 0 means the write failed at the Writing
    // stage, 2 means it failed at another stage, and 1 means nothing failed.
    const int status = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            ReplaceFileContent(Dir / "out.bin", std::string(2048, 'n').data(), 2048);
        } catch (const TReplaceError& error) {
            return error.Stage == TReplaceError::Writing ? 0 : 2;
        }
        return 1;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadText(Dir / "precious.bin"), precious);
    // The link is still there, the target still holds its 4096 bytes, and no temporary is left.
    EXPECT_EQ(NamesIn(Dir), (std::set<std::string>{"out.bin", "precious.bin"}));
}

TEST_F(FileReplace, ALongestNameIsTakenAndLookalikeFilesAreLeftAlone) {
    const std::string name(255, 'n');
    // A 255-byte name leaves no room for anything added to it, so the temporary's name must be
    // shortened.
    ReplaceFileContent(Dir / name, "a", 1);
    EXPECT_EQ(ReadText(Dir / name), "a");
    // A name cut inside a character is still cut where one begins.
    std::string wide = "x";
    while (wide.size() + 2 <= 255) wide += "д";
    // One byte of x followed by two-byte characters: 1 + 2 × 127 = 255 bytes. Cutting off an odd
    // number of bytes would split a character.
    ReplaceFileContent(Dir / wide, "b", 1);
    EXPECT_EQ(ReadText(Dir / wide), "b");

    // The 100 files are named like temporaries. Replacing must choose a name outside them and
    // leave them untouched.
    for (int i = 0; i < 100; ++i) WriteText(Dir / ("out.bin.zedrin-" + std::to_string(i) + ".tmp"), "user's");
    ReplaceFileContent(Dir / "out.bin", "c", 1);
    EXPECT_EQ(ReadText(Dir / "out.bin"), "c");
    EXPECT_EQ(ReadText(Dir / "out.bin.zedrin-7.tmp"), "user's");
    // The count is 100 lookalikes plus the three targets written here.
    EXPECT_EQ(NamesIn(Dir).size(), 103u);
}

TEST_F(FileReplace, DevicesAndPipesAreWrittenInPlace) {
    // /dev/null is reported as written in place, and Write and Commit on it must still succeed.
    TFileReplacement null("/dev/null");
    EXPECT_TRUE(null.InPlace());
    null.Write("x", 1);
    null.Commit();

    const fs::path fifo = Dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    // The reader starts first, because opening a fifo for writing blocks until it has a reader.
    std::thread reader([&] { got = ReadText(fifo); });
    ReplaceFileContent(fifo, "through", 7);
    reader.join();
    EXPECT_EQ(got, "through");
    // The path is still a fifo, which shows it was written through and not replaced by a regular
    // file.
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}

TEST_F(FileReplace, RefusalsNameTheirCause) {
    fs::create_directories(Dir / "folder.bin");
    // Both refusals come from the constructor, before any write. what() carries the system's text
    // for the error.
    try {
        TFileReplacement replacement(Dir / "folder.bin");
        ADD_FAILURE() << "a folder was taken";
    } catch (const TReplaceError& error) {
        EXPECT_EQ(error.Stage, TReplaceError::Creating);
        EXPECT_STREQ(error.what(), "Is a directory");
    }
    try {
        TFileReplacement replacement(Dir / "no" / "out.bin");
        ADD_FAILURE() << "a missing folder was taken";
    } catch (const TReplaceError& error) {
        EXPECT_STREQ(error.what(), "No such file or directory");
    }
}

// As a user who may not write the file, or may write the file but not make one beside it.
TEST_F(FileReplace, PermissionsAreHonouredAsAShellHonoursThem) {
    // A read-only file. As root, the file is given to root so that the unprivileged child does not
    // own it.
    const fs::path readOnly = Dir / "ro.bin";
    WriteText(readOnly, "kept");
    ::chmod(readOnly.c_str(), 0444);
    if (::geteuid() == 0) ::chown(readOnly.c_str(), 0, 0);

    const fs::path locked = Dir / "locked";
    fs::create_directories(locked);
    WriteText(locked / "out.bin", "kept too");
    ::chmod((locked / "out.bin").c_str(), 0666);
    ::chmod(locked.c_str(), 0555);
    if (::geteuid() == 0) ::chown(locked.c_str(), 0, 0);

    const auto refusal = [](const fs::path& path, const std::string& expected) {
        return [=] {
            try {
                ReplaceFileContent(path, "new", 3);
            } catch (const TReplaceError& error) {
                // Exit 0 requires the Creating stage and exactly the expected text. Exit 2 means
                // another refusal, and exit 1 means no refusal at all.
                return error.Stage == TReplaceError::Creating && error.what() == expected ? 0 : 2;
            }
            return 1;
        };
    };
    const int readOnlyStatus = InChild(refusal(readOnly, "Permission denied"), true);
    const int lockedStatus =
        InChild(refusal(locked / "out.bin", "the folder '" + locked.string() +
                                                "' does not let a file be made in it: Permission denied"),
                true);
    ::chmod(locked.c_str(), 0755);
    // The folder gets its write permission back above, before these checks. Both targets must keep
    // their content, with no temporary left in the locked folder.
    EXPECT_TRUE(WIFEXITED(readOnlyStatus) && WEXITSTATUS(readOnlyStatus) == 0) << readOnlyStatus;
    EXPECT_TRUE(WIFEXITED(lockedStatus) && WEXITSTATUS(lockedStatus) == 0) << lockedStatus;
    EXPECT_EQ(ReadText(readOnly), "kept");
    EXPECT_EQ(ReadText(locked / "out.bin"), "kept too");
    EXPECT_EQ(NamesIn(locked), std::set<std::string>{"out.bin"});
}

TEST_F(FileReplace, OwnerAndGroupAreKeptWhereTheUserMayKeepThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another owner";
    const fs::path out = Dir / "out.bin";
    WriteText(out, "old");
    // A file owned by nobody, replaced by root: the result shows whether owner and group are
    // carried over to the replaced file.
    ASSERT_EQ(::chown(out.c_str(), Nobody, Nobody), 0);
    ReplaceFileContent(out, "new", 3);
    struct stat info {};
    ASSERT_EQ(::stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, Nobody);
    EXPECT_EQ(info.st_gid, Nobody);
}

TEST_F(FileReplace, ASignalRemovesTheNewFileAndEndsTheProgramByThatSignal) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const fs::path out = Dir / "out.bin";
        WriteText(out, "old");
        // The child raises the signal after a partial write, with no commit. Its status must
        // report death by that same signal, and only the old file may remain.
        const int status = InChild([&] {
            TFileReplacement replacement(out);
            replacement.Write("half of it", 10);
            ::raise(signal);
            return 0;
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << ": " << status;
        EXPECT_EQ(ReadText(out), "old") << signal;
        EXPECT_EQ(NamesIn(Dir), std::set<std::string>{"out.bin"}) << signal;

        // A signal ignored from the start, as under nohup, stays ignored: the write goes on.
        const int ignored = InChild([&] {
            // The signal is ignored before the replacement begins, so raising it must not stop the
            // write or the commit.
            std::signal(signal, SIG_IGN);
            TFileReplacement replacement(out);
            replacement.Write("whole", 5);
            ::raise(signal);
            replacement.Commit();
            return 0;
        });
        EXPECT_TRUE(WIFEXITED(ignored) && WEXITSTATUS(ignored) == 0) << signal << ": " << ignored;
        EXPECT_EQ(ReadText(out), "whole") << signal;
        EXPECT_EQ(NamesIn(Dir), std::set<std::string>{"out.bin"}) << signal;
    }
}

// What the replacing asks of the system, as strace sees it: the new file made only where no file
// is (a file planted at its name is not written into), and flushed to disk before it is renamed.
TEST_F(FileReplace, CreatesTheNewFileExclusivelyAndFlushesItBeforeTheRename) {
    // Skips when strace is missing or may not attach to a process.
    if (::system("strace -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not here, or may not trace";
    const fs::path out = Dir / "out.bin", trace = Dir / "trace.txt";
    WriteText(out, "old");
    const int status = InChild([&] {
        // The child runs strace in the background, attached to itself by its own pid, and traces
        // only opens, fsyncs and renames.
        const std::string command = "strace -f -o '" + trace.string() +
                                    "' -e trace=openat,fsync,rename,renameat,renameat2 -p " +
                                    std::to_string(::getpid()) + " &";
        if (::system(command.c_str()) != 0) return 1;
        ::sleep(1);  // until strace is attached
        ReplaceFileContent(out, "new", 3);
        ::sleep(1);  // until strace has written what it saw
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string seen = ReadText(trace);
    fs::remove(trace);
    // The first traced line with a path ending in .zedrin is taken as the temporary's open. It
    // must carry O_CREAT and O_EXCL.
    const std::size_t open = seen.find(".zedrin\"");
    ASSERT_NE(open, std::string::npos) << seen;
    const std::string openLine = seen.substr(open, seen.find('\n', open) - open);
    EXPECT_NE(openLine.find("O_CREAT"), std::string::npos) << openLine;
    EXPECT_NE(openLine.find("O_EXCL"), std::string::npos) << openLine;
    // The descriptor is the return value after the last "= " on that line. An fsync on it must
    // come before the first rename after the open.
    const std::string fd = openLine.substr(openLine.rfind("= ") + 2);
    const std::size_t fsync = seen.find("fsync(" + fd + ")", open);
    const std::size_t rename = seen.find("rename", open);
    EXPECT_NE(fsync, std::string::npos) << seen;
    EXPECT_LT(fsync, rename) << seen;
    EXPECT_EQ(ReadText(out), "new");
}

TEST_F(FileReplace, StandardOutputIsKnownByItsFileNotItsName) {
    const fs::path out = Dir / "stdout.bin";
    WriteText(out, "");
    fs::create_symlink("stdout.bin", Dir / "alias.bin");
    const int status = InChild([&] {
        // stdout is reopened onto stdout.bin. A link to that file must count as standard output,
        // and a name that does not exist must not.
        std::FILE* file = std::freopen(out.c_str(), "w", stdout);
        if (file == nullptr) return 3;
        return IsStandardOutput(Dir / "alias.bin") && !IsStandardOutput(Dir / "other.bin") ? 0 : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
