// zedrin.exe on a file that another program holds open, as an editor or the window holds one: the
// message says so, where Windows itself says only that access is denied, and nothing is written.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDirTest.h"
#include "TestFiles.h"
#include "Zedrin.h"

namespace fs = std::filesystem;

namespace {

using THeldOpenWin32Test = TempDirTest;

// Each case rewrites held.bin, holds it open with its own access and share mode, and runs zedrin
// against it. It then checks four things: exit status 3, the exact message on the error stream,
// nothing on the output stream, and held.bin keeping its old content.
TEST_F(THeldOpenWin32Test, AFileAnotherProgramHoldsOpenIsSaidToBeOpenThere) {
    const fs::path& folder = Dir;
    const fs::path tiles = folder / "tiles.chr";
    const fs::path held = folder / "held.bin";
    WriteText(tiles, std::string(32, '\x55'));
    const std::string old = "old content";

    const struct {
        const char* Name;
        DWORD Access;
        DWORD Share;
        std::vector<std::string> Args;
        std::string Err;
    } cases[] = {
        {"an input held unshared",
         GENERIC_READ,
         0,
         {"decompress", held.string(), "-o", (folder / "out.chr").string()},
         "zedrin: cannot open '" + held.string() + "': another program has it open\n"},
        {"an output held as the window holds its input, shared for reading",
         GENERIC_READ,
         FILE_SHARE_READ,
         {"compress", tiles.string(), "-o", held.string()},
         "zedrin: cannot create '" + held.string() + "': another program has it open\n"},
        {"an output held open for writing without letting it be replaced",
         GENERIC_READ | GENERIC_WRITE,
         FILE_SHARE_READ | FILE_SHARE_WRITE,
         {"compress", tiles.string(), "-o", held.string()},
         "zedrin: cannot create '" + held.string() + "': another program has it open\n"},
    };
    for (const auto& test : cases) {
        WriteText(held, old);
        // OPEN_EXISTING opens the file just rewritten, so every case starts from the same old
        // content.
        const HANDLE holder = CreateFileW(held.c_str(), test.Access, test.Share, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE) << test.Name;
        // Temporary streams catch what zedrin prints; StreamText reads them back before they are
        // closed.
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const int status = RunZedrin(test.Args, {out, err});
        // The holder is closed before the checks: with share mode 0 the first case would otherwise
        // keep ReadText from opening held.bin.
        CloseHandle(holder);
        EXPECT_EQ(status, 3) << test.Name;
        EXPECT_EQ(StreamText(err), test.Err) << test.Name;
        EXPECT_EQ(StreamText(out), "") << test.Name;
        std::fclose(out);
        std::fclose(err);
        EXPECT_EQ(ReadText(held), old) << test.Name;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder))
            left.push_back(entry.path().filename().string());
        // Only tiles.chr and held.bin may remain: neither the first case's out.chr nor any
        // temporary file of a refused output.
        EXPECT_EQ(left.size(), 2u) << test.Name << ": a file was left";
    }
}

}  // namespace
