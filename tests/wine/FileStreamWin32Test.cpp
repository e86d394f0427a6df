// The Win32 file streams and file replacement, on the real system calls: share modes, the errors'
// texts, and a replacement that leaves nothing behind and touches no file but its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ErrorText.h"
#include "FileReplace.h"
#include "FileStream.h"
#include "PlatformError.h"
#include "Win32Text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* HoldReplacementFlag = "--hold-replacement";

std::string Utf8(const fs::path& path) { return Utf8FromWide(path.wstring()); }

std::string ContentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteContent(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

class TWin32FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        Folder = fs::temp_directory_path() / (std::string("zedrin-") + test->name());
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(Folder / "old.bin", fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove_all(Folder, ignored);
    }

    // What the folder holds, name and content, so that a file left behind or touched shows.
    std::vector<std::pair<std::string, std::string>> Listing() const {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : fs::directory_iterator(Folder))
            files.emplace_back(Utf8(entry.path().filename()), ContentOf(entry.path()));
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path Folder;
};

TEST_F(TWin32FilesTest, AnInputIsSharedForReadingOnlyAndCannotBeCreatedAnew) {
    const fs::path input = Folder / "image.bin";
    WriteContent(input, "old");
    const fs::path link = Folder / "link.bin";
    ASSERT_TRUE(CreateHardLinkW(link.c_str(), input.c_str(), nullptr));
    const auto before = Listing();
    {
        const auto opened = TFile::OpenRead(Utf8(input));

        const HANDLE reader = CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "another reader is let in";
        if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
        const HANDLE writer = CreateFileW(input.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "a writer is let in";
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);

        // Under its own name and under another link to the same file alike.
        for (const fs::path& name : {input, link}) {
            EXPECT_EQ(
                ErrorOf([&] { TFile::Create(Utf8(name)); }),
                "Cannot create the file \"" + Utf8(name) + "\": " + Win32Reason(ERROR_SHARING_VIOLATION));
        }
    }
    EXPECT_EQ(Listing(), before);

    auto output = TFile::Create(Utf8(input));
    output->WriteExactly("new", 3);
    output->Close();
    EXPECT_EQ(ContentOf(input), "new");
}

TEST_F(TWin32FilesTest, ErrorsNameTheFullPathAndTheSystemsReason) {
    WriteContent(Folder / "old.bin", "old");
    fs::permissions(Folder / "old.bin", fs::perms::owner_write, fs::perm_options::remove);
    ASSERT_TRUE(SetCurrentDirectoryW(Folder.c_str()));
    const std::string folder = Utf8(Folder);
    struct TCase {
        const char* What;
        std::function<void()> Action;
        std::string Expected;
    };
    const TCase cases[] = {
        {"a missing input", [] { TFile::OpenRead("missing.bin"); },
         "Cannot open the file \"" + folder + "\\missing.bin\": " + Win32Reason(ERROR_FILE_NOT_FOUND)},
        {"an input in a missing folder", [] { TFile::OpenRead("nowhere\\image.bin"); },
         "Cannot open the file \"" + folder + "\\nowhere\\image.bin\": " + Win32Reason(ERROR_PATH_NOT_FOUND)},
        {"an output in a missing folder", [] { TFile::Create("nowhere\\out.bin"); },
         "Cannot create the file \"" + folder + "\\nowhere\\out.bin\": " + Win32Reason(ERROR_PATH_NOT_FOUND)},
        {"a read-only output", [] { TFile::Create("old.bin"); },
         "Cannot create the file \"" + folder + "\\old.bin\": " + Win32Reason(ERROR_ACCESS_DENIED)},
    };
    for (const TCase& test : cases) EXPECT_EQ(ErrorOf(test.Action), test.Expected) << test.What;
    ASSERT_TRUE(SetCurrentDirectoryW(fs::temp_directory_path().c_str()));
    EXPECT_EQ(ContentOf(Folder / "old.bin"), "old");
}

TEST_F(TWin32FilesTest, AReplacementLeavesNoTemporaryFileAndTouchesNoOtherFile) {
    const fs::path out = Folder / "out.bin";
    WriteContent(out, "old");
    // Names like those a temporary file might take, the one of earlier versions among them.
    WriteContent(Folder / "out.bin.zedrin-new", "user's");
    WriteContent(Folder / ".out.bin.abcdefgh.zedrin", "user's too");
    auto expected = Listing();

    {
        auto dropped = TFile::Create(Utf8(out));
        dropped->WriteExactly("partial", 7);
        // While it is written the new file is one more in the folder, and nobody else may open it.
        const auto during = Listing();
        ASSERT_EQ(during.size(), expected.size() + 1);
        for (const auto& [name, content] : during) {
            if (std::find(expected.begin(), expected.end(), std::pair(name, content)) != expected.end())
                continue;
            const HANDLE other = CreateFileW((Folder / WideFromUtf8(name)).c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            EXPECT_EQ(other, INVALID_HANDLE_VALUE) << name << " can be opened while it is written";
            if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
        }
    }
    EXPECT_EQ(Listing(), expected) << "a stream dropped without Close changes nothing";

    auto output = TFile::Create(Utf8(out));
    output->WriteExactly("new content", 11);
    output->Close();
    for (auto& [name, content] : expected)
        if (name == "out.bin") content = "new content";
    EXPECT_EQ(Listing(), expected);

    ReplaceFileContent(Utf8(Folder / "fresh.bin"), "fresh", 5);
    EXPECT_EQ(ContentOf(Folder / "fresh.bin"), "fresh");
    EXPECT_EQ(Listing().size(), expected.size() + 1);
}

// A program ended from outside while it writes (Ctrl+C, the task manager) leaves no temporary file:
// the system removes it with the handle.
TEST_F(TWin32FilesTest, AWriterEndedFromOutsideLeavesNoTemporaryFile) {
    const fs::path out = Folder / "out.bin";
    WriteContent(out, "old");
    wchar_t self[MAX_PATH];
    ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + WideFromUtf8(HoldReplacementFlag) +
                               L" \"" + out.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &child));
    const fs::path ready = Folder / "ready";
    for (int wait = 0; wait < 600 && !fs::exists(ready); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(ready)) << "the writer never got going";
    EXPECT_EQ(Listing().size(), 3u) << "the writer's new file is there";
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);

    const std::vector<std::pair<std::string, std::string>> expected = {{"out.bin", "old"}, {"ready", ""}};
    EXPECT_EQ(Listing(), expected);
}

TEST_F(TWin32FilesTest, StandardOutputIsKnownByTheFileItIs) {
    const fs::path out = Folder / "out.txt";
    const fs::path link = Folder / "link.txt";
    const fs::path other = Folder / "other.txt";
    WriteContent(other, "");
    const HANDLE file = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CreateHardLinkW(link.c_str(), out.c_str(), nullptr));
    const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, file);
    const bool outIs = IsStandardOutput(Utf8(out));
    const bool linkIs = IsStandardOutput(Utf8(link));
    const bool otherIs = IsStandardOutput(Utf8(other));
    const bool missingIs = IsStandardOutput(Utf8(Folder / "missing.txt"));
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    CloseHandle(file);
    EXPECT_TRUE(outIs);
    EXPECT_TRUE(linkIs);
    EXPECT_FALSE(otherIs);
    EXPECT_FALSE(missingIs);
}

// The writer of AWriterEndedFromOutsideLeavesNoTemporaryFile: starts a replacement, says so, waits.
int HoldReplacement(const std::string& path) {
    TFileReplacement replacement(path);
    replacement.Write("partial", 7);
    WriteContent(fs::path(WideFromUtf8(path)).parent_path() / "ready", "");
    Sleep(INFINITE);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == HoldReplacementFlag) return HoldReplacement(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
