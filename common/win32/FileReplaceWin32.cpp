#include <windows.h>

#include <random>

#include "FileReplace.h"
#include "Win32Text.h"

namespace {

// The longest name, in UTF-16 units, that the file systems of Windows take for one component.
constexpr std::size_t MaxNameLength = 255;

[[noreturn]] void Fail(TReplaceError::TStage stage, DWORD error) {
    throw TReplaceError(stage, Win32Reason(error),
                        error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION);
}

// A program that holds the file open without sharing its deletion lets it be written but not
// replaced, and Windows then says only that access is denied.
bool HeldOpenAgainstReplacing(const std::wstring& path) {
    const HANDLE handle =
        CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

std::wstring::size_type LastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

// With the separator, so that a bare name stays in the current folder.
std::wstring FolderPrefixOf(const std::wstring& path) {
    const auto separator = LastSeparator(path);
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

std::wstring NameOf(const std::wstring& path) {
    const auto separator = LastSeparator(path);
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::string FolderReason(const std::wstring& folderPrefix, DWORD error) {
    if (error != ERROR_ACCESS_DENIED && error != ERROR_WRITE_PROTECT) return Win32Reason(error);
    std::wstring folder = folderPrefix.empty() ? L"." : folderPrefix;
    if (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return "the folder '" + Utf8FromWide(folder) +
           "' does not let a file be made in it: " + Win32Reason(error);
}

// A symbolic link or a junction is followed to the file it finally names; that file is replaced.
std::wstring FinalTarget(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return path;
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) Fail(TReplaceError::Creating, GetLastError());
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    if (length >= final.size()) {
        final.resize(length);
        length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    }
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (length == 0 || length >= final.size()) Fail(TReplaceError::Creating, error);
    final.resize(length);
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + final.substr(8);
    if (final.rfind(L"\\\\?\\", 0) == 0) return final.substr(4);
    return final;
}

std::wstring RandomPart() {
    constexpr wchar_t Alphabet[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::uint64_t bits;
    try {
        std::random_device device;
        bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception&) {
        // Without the system's random numbers the name need only differ from the last attempt's.
        static std::uint64_t counter = 0;
        bits = (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) ^ GetTickCount64() ^ ++counter;
    }
    std::wstring text;
    for (int i = 0; i < 8; ++i, bits /= 36) text.push_back(Alphabet[bits % 36]);
    return text;
}

// ".<name>.<random>.zedrin", with as much of the name kept as a component may hold, never cut
// between the two halves of a surrogate pair.
std::wstring TemporaryName(const std::wstring& name) {
    const std::wstring suffix = L"." + RandomPart() + L".zedrin";
    const std::size_t room = MaxNameLength - suffix.size() - 1;
    std::size_t keep = std::min(name.size(), room);
    if (keep > 0 && keep < name.size() && IS_LOW_SURROGATE(name[keep])) --keep;
    return L"." + name.substr(0, keep) + suffix;
}

bool SetDeleteOnClose(HANDLE handle, bool deleteOnClose) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleteOnClose ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

}  // namespace

struct TFileReplacement::TState {
    std::string Target;
    std::wstring WideTarget;
    std::wstring TempPath;  // empty when written in place, or once moved over the target
    HANDLE Handle = INVALID_HANDLE_VALUE;
    bool InPlace = false;
    bool Existed = false;

    ~TState() {
        // A new file still marked for deletion goes with its handle.
        if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
        if (!TempPath.empty()) DeleteFileW(TempPath.c_str());
    }
};

TFileReplacement::TFileReplacement(const std::string& path) : State(std::make_unique<TState>()) {
    TState& state = *State;
    if (path.empty()) Fail(TReplaceError::Creating, ERROR_PATH_NOT_FOUND);
    state.WideTarget = FinalTarget(WideFromUtf8(path));
    state.Target = Utf8FromWide(state.WideTarget);

    // Opened for writing as a shell's redirection would open it: a read-only file, a folder or a file
    // that another program holds unshared is refused here, before anything is made.
    const HANDLE existing =
        CreateFileW(state.WideTarget.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) Fail(TReplaceError::Creating, error);
    } else if (GetFileType(existing) != FILE_TYPE_DISK) {
        // A device or a pipe has no content of its own to keep.
        state.InPlace = true;
        state.Handle = existing;
        return;
    } else {
        state.Existed = true;
        CloseHandle(existing);
        // Found now rather than when the new file is moved over it, so that nothing is made.
        if (HeldOpenAgainstReplacing(state.WideTarget))
            Fail(TReplaceError::Creating, ERROR_SHARING_VIOLATION);
        // Windows refuses to write a read-only file to anyone; the check is spelt out so that it
        // holds for an administrator's handle too.
        const DWORD attributes = GetFileAttributesW(state.WideTarget.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
            Fail(TReplaceError::Creating, ERROR_ACCESS_DENIED);
    }

    const std::wstring folderPrefix = FolderPrefixOf(state.WideTarget);
    const std::wstring name = NameOf(state.WideTarget);
    constexpr int Attempts = 16;
    for (int attempt = 0; attempt < Attempts && state.Handle == INVALID_HANDLE_VALUE; ++attempt) {
        const std::wstring candidate = folderPrefix + TemporaryName(name);
        // Shared with no one while it is written: it may hold what the old file protected.
        state.Handle = CreateFileW(candidate.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        if (state.Handle != INVALID_HANDLE_VALUE) {
            state.TempPath = candidate;
        } else if (const DWORD error = GetLastError();
                   error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            throw TReplaceError(TReplaceError::Creating, FolderReason(folderPrefix, error));
        }
    }
    if (state.Handle == INVALID_HANDLE_VALUE) Fail(TReplaceError::Creating, ERROR_FILE_EXISTS);
    // However the program ends before Commit, Ctrl+C or a crash included, the system removes the new
    // file when its handle closes.
    SetDeleteOnClose(state.Handle, true);
}

TFileReplacement::~TFileReplacement() = default;

void TFileReplacement::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD put = 0;
        if (!WriteFile(State->Handle, bytes, want, &put, nullptr))
            Fail(TReplaceError::Writing, GetLastError());
        if (put == 0) Fail(TReplaceError::Writing, ERROR_WRITE_FAULT);
        bytes += put;
        size -= put;
    }
}

void TFileReplacement::Commit() {
    TState& state = *State;
    const HANDLE handle = state.Handle;
    if (state.InPlace) {
        state.Handle = INVALID_HANDLE_VALUE;
        if (!CloseHandle(handle)) Fail(TReplaceError::Writing, GetLastError());
        return;
    }
    if (!FlushFileBuffers(handle)) Fail(TReplaceError::Writing, GetLastError());
    if (!SetDeleteOnClose(handle, false)) Fail(TReplaceError::Writing, GetLastError());
    state.Handle = INVALID_HANDLE_VALUE;
    CloseHandle(handle);

    // ReplaceFileW keeps what Windows keeps of a file beside its content: attributes, security,
    // creation time. A file that is new, or one that ReplaceFileW cannot take, is moved instead.
    // Wine's ReplaceFileW keeps no attribute of the replaced file: that part is tried on Windows alone.
    const bool replaced =
        state.Existed && ReplaceFileW(state.WideTarget.c_str(), state.TempPath.c_str(), nullptr,
                                      REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    if (!replaced && !MoveFileExW(state.TempPath.c_str(), state.WideTarget.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED && state.Existed && HeldOpenAgainstReplacing(state.WideTarget))
            Fail(TReplaceError::Writing, ERROR_SHARING_VIOLATION);
        Fail(TReplaceError::Writing, error);
    }
    state.TempPath.clear();
}

const std::string& TFileReplacement::TargetPath() const { return State->Target; }

bool TFileReplacement::InPlace() const { return State->InPlace; }

bool IsStandardOutput(const std::string& path) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    BY_HANDLE_FILE_INFORMATION outInfo{};
    if (out == nullptr || out == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(out, &outInfo))
        return false;
    const HANDLE named =
        CreateFileW(WideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION namedInfo{};
    const bool known = GetFileInformationByHandle(named, &namedInfo) != 0;
    CloseHandle(named);
    return known && outInfo.dwVolumeSerialNumber == namedInfo.dwVolumeSerialNumber &&
           outInfo.nFileIndexHigh == namedInfo.nFileIndexHigh &&
           outInfo.nFileIndexLow == namedInfo.nFileIndexLow;
}
