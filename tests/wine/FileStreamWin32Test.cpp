// The Win32 file streams and file replacement, on the real system calls: share modes, the errors'
// texts, and a replacement that leaves nothing behind and touches no file but its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ErrorText.h"
#include "FileReplace.h"
#include "FileStream.h"
#include "PlatformError.h"
#include "TempDirTest.h"
#include "TestFiles.h"
#include "Win32Text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* HoldReplacementFlag = "--hold-replacement";

std::string Utf8(const fs::path& path) { return Utf8FromWide(path.wstring()); }

class TWin32FilesTest : public TempDirTest {
protected:
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(Dir / "old.bin", fs::perms::owner_write, fs::perm_options::add, ignored);
        TempDirTest::TearDown();
    }

    // What the folder holds, name and content, so that a file left behind or touched shows.
    std::vector<std::pair<std::string, std::string>> Listing() const {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : fs::directory_iterator(Dir))
            files.emplace_back(Utf8(entry.path().filename()), ReadText(entry.path()));
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(TWin32FilesTest, AnInputIsSharedForReadingOnlyAndCannotBeCreatedAnew) {
    const fs::path input = Dir / "image.bin";
    WriteText(input, "old");
    const fs::path link = Dir / "link.bin";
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
            EXPECT_EQ(ErrorOf([&] { TFile::Create(Utf8(name)); }),
                      "Cannot create the file \"" + Utf8(name) + "\": Sharing violation");
        }
    }
    EXPECT_EQ(Listing(), before);

    auto output = TFile::Create(Utf8(input));
    output->WriteExactly("new", 3);
    output->Close();
    EXPECT_EQ(ReadText(input), "new");
}

TEST_F(TWin32FilesTest, ErrorsNameTheFullPathAndTheSystemsReason) {
    WriteText(Dir / "old.bin", "old");
    fs::permissions(Dir / "old.bin", fs::perms::owner_write, fs::perm_options::remove);
    ASSERT_TRUE(SetCurrentDirectoryW(Dir.c_str()));
    const std::string folder = Utf8(Dir);
    struct TCase {
        const char* What;
        std::function<void()> Action;
        std::string Expected;
    };
    const TCase cases[] = {
        {"a missing input", [] { TFile::OpenRead("missing.bin"); },
         "Cannot open the file \"" + folder + "\\missing.bin\": File not found"},
        {"an input in a missing folder", [] { TFile::OpenRead("nowhere\\image.bin"); },
         "Cannot open the file \"" + folder + "\\nowhere\\image.bin\": Path not found"},
        {"an output in a missing folder", [] { TFile::Create("nowhere\\out.bin"); },
         "Cannot create the file \"" + folder + "\\nowhere\\out.bin\": Path not found"},
        {"a read-only output", [] { TFile::Create("old.bin"); },
         "Cannot create the file \"" + folder + "\\old.bin\": Access denied"},
    };
    for (const TCase& test : cases) EXPECT_EQ(ErrorOf(test.Action), test.Expected) << test.What;
    ASSERT_TRUE(SetCurrentDirectoryW(fs::temp_directory_path().c_str()));
    EXPECT_EQ(ReadText(Dir / "old.bin"), "old");
}

TEST_F(TWin32FilesTest, AReplacementLeavesNoTemporaryFileAndTouchesNoOtherFile) {
    const fs::path out = Dir / "out.bin";
    WriteText(out, "old");
    // Names like those a temporary file might take, the one of earlier versions among them.
    WriteText(Dir / "out.bin.zedrin-new", "user's");
    WriteText(Dir / ".out.bin.abcdefgh.zedrin", "user's too");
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
            const HANDLE other = CreateFileW((Dir / WideFromUtf8(name)).c_str(), GENERIC_READ,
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

    ReplaceFileContent(Utf8(Dir / "fresh.bin"), "fresh", 5);
    EXPECT_EQ(ReadText(Dir / "fresh.bin"), "fresh");
    EXPECT_EQ(Listing().size(), expected.size() + 1);
}

// Puts hook in the place of a function that this program imports from the system by name, so
// that a test sees the system calls that the code under test makes, in their order. Gives back
// the function that was there.
template <class TFunction>
TFunction* HookImport(const char* name, TFunction* hook) {
    auto* base = reinterpret_cast<std::uint8_t*>(GetModuleHandleW(nullptr));
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* module = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         module->Name != 0; ++module) {
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* imported =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(imported->Name), name) != 0) continue;
            DWORD protection = 0;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
            auto* previous = reinterpret_cast<TFunction*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(hook);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return previous;
        }
    }
    ADD_FAILURE() << name << " is not imported: nothing in the program calls it";
    return nullptr;
}

// The calls that put a new file in place of the old, named by the files' names alone.
std::vector<std::string> FileCalls;
decltype(&FlushFileBuffers) SystemFlushFileBuffers;
decltype(&ReplaceFileW) SystemReplaceFileW;
decltype(&MoveFileExW) SystemMoveFileExW;

std::string NameOf(const wchar_t* path) { return Utf8(fs::path(path).filename()); }

BOOL WINAPI LoggedFlushFileBuffers(HANDLE file) {
    wchar_t path[MAX_PATH] = L"";
    GetFinalPathNameByHandleW(file, path, MAX_PATH, 0);
    FileCalls.push_back("flush " + NameOf(path));
    return SystemFlushFileBuffers(file);
}

BOOL WINAPI LoggedReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                               LPVOID exclude, LPVOID reserved) {
    const BOOL done = SystemReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
    const DWORD error = GetLastError();
    FileCalls.push_back("replace " + NameOf(replaced) + " with " + NameOf(replacement) +
                        (done ? "" : " failed: " + Win32Reason(error)));
    SetLastError(error);
    return done;
}

BOOL WINAPI LoggedMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
    FileCalls.push_back("move " + NameOf(from) + " to " + NameOf(to));
    return SystemMoveFileExW(from, to, flags);
}

// The new content is on the disk before it takes the old one's name: a crash right after the
// replacement must not leave the user's file empty or torn. A file new to the folder and one that
// is replaced alike.
TEST_F(TWin32FilesTest, TheNewFileIsFlushedToDiskBeforeItTakesTheName) {
    WriteText(Dir / "old.bin", "old");
    SystemFlushFileBuffers = HookImport("FlushFileBuffers", &LoggedFlushFileBuffers);
    SystemReplaceFileW = HookImport("ReplaceFileW", &LoggedReplaceFileW);
    SystemMoveFileExW = HookImport("MoveFileExW", &LoggedMoveFileExW);
    ASSERT_TRUE(SystemFlushFileBuffers && SystemReplaceFileW && SystemMoveFileExW);
    for (const char* name : {"old.bin", "new.bin"}) {
        SCOPED_TRACE(name);
        FileCalls.clear();
        ReplaceFileContent(Utf8(Dir / name), "new", 3);
        EXPECT_EQ(ReadText(Dir / name), "new");
        ASSERT_GE(FileCalls.size(), 2u);
        const std::string& flush = FileCalls.front();
        ASSERT_EQ(flush.rfind("flush .", 0), 0u) << flush;
        const std::string temporary = flush.substr(6);
        EXPECT_EQ(temporary.rfind("." + std::string(name) + ".", 0), 0u) << flush;
        const std::string& last = FileCalls.back();
        EXPECT_TRUE(last == "replace " + std::string(name) + " with " + temporary ||
                    last == "move " + temporary + " to " + name)
            << last;
        // Under wine ReplaceFileW refuses and the move is taken: what keeps a replaced file's
        // attributes is left to a run on Windows itself.
        for (const std::string& call : FileCalls) std::cout << "  " << name << ": " << call << "\n";
    }
    HookImport("FlushFileBuffers", SystemFlushFileBuffers);
    HookImport("ReplaceFileW", SystemReplaceFileW);
    HookImport("MoveFileExW", SystemMoveFileExW);
}

// A replaced file keeps what Windows keeps beside its content (ReplaceFileW): here its hidden
// attribute, which a plain move of the new file would lose. Through the window's output stream and
// the command line's replacement alike. Wine's ReplaceFileW reports success and keeps no attribute
// (wine 8 here: one set before the replacement is gone after it), so under wine the test can only
// skip: this way runs on Windows itself alone.
TEST_F(TWin32FilesTest, AReplacedFileKeepsItsAttributes) {
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr)
        GTEST_SKIP() << "wine's ReplaceFileW keeps no attribute of the replaced file";
    const fs::path path = Dir / "hidden.bin";
    const std::function<void()> ways[] = {
        [&] {
            auto output = TFile::Create(Utf8(path));
            output->WriteExactly("new", 3);
            output->Close();
        },
        [&] { ReplaceFileContent(Utf8(path), "new", 3); },
    };
    for (const auto& replace : ways) {
        WriteText(path, "old");
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
        replace();
        EXPECT_EQ(ReadText(path), "new");
        const DWORD attributes = GetFileAttributesW(path.c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u) << "the attribute was lost";
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A program ended from outside while it writes (Ctrl+C, the task manager) leaves no temporary file:
// the system removes it with the handle.
TEST_F(TWin32FilesTest, AWriterEndedFromOutsideLeavesNoTemporaryFile) {
    const fs::path out = Dir / "out.bin";
    WriteText(out, "old");
    wchar_t self[MAX_PATH];
    ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + WideFromUtf8(HoldReplacementFlag) +
                               L" \"" + out.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &child));
    const fs::path ready = Dir / "ready";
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
    const fs::path out = Dir / "out.txt";
    const fs::path link = Dir / "link.txt";
    const fs::path other = Dir / "other.txt";
    WriteText(other, "");
    const HANDLE file = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CreateHardLinkW(link.c_str(), out.c_str(), nullptr));
    const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, file);
    const bool outIs = IsStandardOutput(Utf8(out));
    const bool linkIs = IsStandardOutput(Utf8(link));
    const bool otherIs = IsStandardOutput(Utf8(other));
    const bool missingIs = IsStandardOutput(Utf8(Dir / "missing.txt"));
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
    WriteText(fs::path(WideFromUtf8(path)).parent_path() / "ready", "");
    Sleep(INFINITE);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == HoldReplacementFlag) return HoldReplacement(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
