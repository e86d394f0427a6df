/*
 * Opens files for reading and writes files by replacing them, as one TFile type on POSIX and on
 * Windows. Names are first made absolute and normalized, and that path appears in every open or
 * create error, thrown as TPlatformError. A file being read is held against replacement: on POSIX
 * by a shared flock and a process-wide record of open device and inode pairs, on Windows by a
 * read-only share mode. Writing goes to a temporary file beside the target while the old file is
 * held. Close flushes the temporary and moves it over the target; a TFile destroyed without Close
 * deletes the temporary and leaves the old file as it was.
 */
#include "FileStream.h"

#include <filesystem>

#include "PlatformError.h"

namespace {

// The name's bytes are passed as UTF-8 through u8string, so a non-ASCII name keeps its characters.
// When absolute fails, the name is returned as given. lexically_normal removes . and .. without
// touching the disk.
std::string FullPathOf(const std::string& fileName) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(
        std::filesystem::path(std::u8string(fileName.begin(), fileName.end())), error);
    if (error) return fileName;
    const std::u8string text = full.lexically_normal().u8string();
    return std::string(text.begin(), text.end());
}

[[noreturn]] void RaiseOpenError(const std::string& path, const std::string& reason) {
    throw TPlatformError("Cannot open the file \"" + path + "\": " + reason);
}

[[noreturn]] void RaiseCreateError(const std::string& path, const std::string& reason) {
    throw TPlatformError("Cannot create the file \"" + path + "\": " + reason);
}

constexpr const char* InUseReason = "the file is in use";

}  // namespace

#ifndef _WIN32

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

namespace {

// The files that our input streams hold open, by device and inode. POSIX has no share modes: this
// catches the same file under another name or a hard link within the program, and the flock locks
// taken beside it let cooperating programs see the same.
std::multiset<std::pair<dev_t, ino_t>>& FilesOpenForReading() {
    // A multiset, because the same file may be open in several streams at once, and each stream
    // that closes removes only its own entry.
    static std::multiset<std::pair<dev_t, ino_t>> files;
    return files;
}

std::string Reason(int error) { return std::strerror(error); }

void CloseQuietly(int fd) {
    if (fd >= 0) ::close(fd);
}

}  // namespace

// Owns every resource of an open stream. Its destructor releases them in every case, so when
// OpenRead or Create throws partway, destroying the state undoes what was done.
struct TFile::TState {
    int Fd = -1;
    bool Registered = false;
    std::pair<dev_t, ino_t> Id{};
    // Output: the content is written beside the file and moved over it at Close. TargetFd holds
    // the old file, locked, so that nobody opens it meanwhile.
    std::string TempPath;
    std::string TargetPath;
    int TargetFd = -1;

    ~TState() {
        CloseQuietly(Fd);
        CloseQuietly(TargetFd);
        // A temporary that is still named here was never moved over the target, so it is deleted
        // and the old file stays.
        if (!TempPath.empty()) ::unlink(TempPath.c_str());
        if (Registered) {
            auto& files = FilesOpenForReading();
            // Erases one occurrence rather than all, so other streams on the same file keep it
            // registered.
            files.erase(files.find(Id));
        }
    }
};

TFile::TFile(std::string fullPath, std::unique_ptr<TState> state)
    : Path(std::move(fullPath)), State(std::move(state)) {}

TFile::~TFile() = default;

std::unique_ptr<TFile> TFile::OpenRead(const std::string& fileName) {
    const std::string path = FullPathOf(fileName);
    auto state = std::make_unique<TState>();
    state->Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (state->Fd < 0) RaiseOpenError(path, Reason(errno));
    struct stat info {};
    if (::fstat(state->Fd, &info) != 0) RaiseOpenError(path, Reason(errno));
    // open succeeds on a directory opened read-only, so a directory is refused here.
    if (S_ISDIR(info.st_mode)) RaiseOpenError(path, Reason(EISDIR));
    // A lock held exclusively by another process means the file is being replaced. Any other lock
    // failure, such as a file system without locks, is not treated as an error.
    if (::flock(state->Fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) RaiseOpenError(path, InUseReason);
    state->Id = {info.st_dev, info.st_ino};
    // Registered only after every check has passed; Registered makes the destructor remove exactly
    // the entry added here.
    FilesOpenForReading().insert(state->Id);
    state->Registered = true;
    return std::unique_ptr<TFile>(new TFile(path, std::move(state)));
}

std::unique_ptr<TFile> TFile::Create(const std::string& fileName) {
    const std::string path = FullPathOf(fileName);
    auto state = std::make_unique<TState>();

    // Through a symbolic link the file it names is replaced, not the link.
    std::error_code error;
    std::string target = path;
    // When resolving fails, the link's own path stays the target.
    if (std::filesystem::is_symlink(path, error)) {
        const auto resolved = std::filesystem::canonical(path, error);
        if (!error) target = resolved.string();
    }

    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists) {
        if (S_ISDIR(info.st_mode)) RaiseCreateError(path, Reason(EISDIR));
        // Refused while one of our own input streams has the same file open, under whatever name
        // it was opened.
        if (FilesOpenForReading().count({info.st_dev, info.st_ino}) != 0) RaiseCreateError(path, InUseReason);
    }

    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a pipe has no content to keep: it is written in place.
        state->Fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (state->Fd < 0) RaiseCreateError(path, Reason(errno));
        return std::unique_ptr<TFile>(new TFile(path, std::move(state)));
    }

    if (exists) {
        state->TargetFd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        if (state->TargetFd < 0) RaiseCreateError(path, Reason(errno));
        // Held and locked exclusively until Close. Any shared lock held by a reader makes the
        // non-blocking lock fail, and that is reported as the file being in use.
        if (::flock(state->TargetFd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            RaiseCreateError(path, InUseReason);
    }

    const std::filesystem::path targetPath(target);
    // Hidden beside the target, in the same directory, so that the final rename stays within one
    // file system. For /tmp/a.txt the temporary is /tmp/.a.txt.XXXXXX, and mkstemp turns the six X
    // into a unique suffix.
    std::string temp =
        (targetPath.parent_path() / ("." + targetPath.filename().string() + ".XXXXXX")).string();
    state->Fd = ::mkstemp(temp.data());
    if (state->Fd < 0) RaiseCreateError(path, Reason(errno));
    state->TempPath = temp;
    state->TargetPath = target;
    ::flock(state->Fd, LOCK_EX | LOCK_NB);
    ::fcntl(state->Fd, F_SETFD, FD_CLOEXEC);

    mode_t mode;
    // The new file takes the old file's permission bits. A file that did not exist gets 0666 less
    // the umask, so a umask of 022 gives 0644. The umask can be read only by setting it, so it is
    // set back at once.
    if (exists) {
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(state->Fd, mode);
    return std::unique_ptr<TFile>(new TFile(path, std::move(state)));
}

std::int64_t TFile::Size() {
    struct stat info {};
    if (::fstat(State->Fd, &info) != 0) throw TPlatformError(StreamReadErrorText);
    // Called only after fstat has succeeded, and with the full path.
    if (SizeTakenForTesting) SizeTakenForTesting(Path);
    return static_cast<std::int64_t>(info.st_size);
}

void TFile::SetPosition(std::int64_t position) {
    if (::lseek(State->Fd, static_cast<off_t>(position), SEEK_SET) < 0)
        throw TPlatformError(RangeCheckErrorText);
}

void TFile::ReadExactly(void* buffer, std::int64_t count) {
    auto* bytes = static_cast<char*>(buffer);
    // Loops over partial reads and retries on EINTR. End of file before count bytes have arrived
    // is an error, like any failed read.
    while (count > 0) {
        const ssize_t got = ::read(State->Fd, bytes, static_cast<std::size_t>(count));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw TPlatformError(StreamReadErrorText);
        bytes += got;
        count -= got;
    }
}

void TFile::WriteExactly(const void* buffer, std::int64_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        // Loops over partial writes and retries on EINTR; a write that stores nothing is an error.
        const ssize_t put = ::write(State->Fd, bytes, static_cast<std::size_t>(count));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw TPlatformError(StreamWriteErrorText);
        bytes += put;
        count -= put;
    }
}

void TFile::Close() {
    // Closing twice does nothing.
    if (!State) return;
    if (!State->TempPath.empty()) {
        // The data is synced to disk before rename puts the new file in place of the old one in a
        // single step. On failure the temporary stays named in the state and is deleted with it,
        // leaving the old file.
        if (::fsync(State->Fd) != 0 || ::rename(State->TempPath.c_str(), State->TargetPath.c_str()) != 0)
            throw TPlatformError(StreamWriteErrorText);
        // Cleared so that the state's destructor does not delete the file that now has the
        // target's name.
        State->TempPath.clear();
    }
    State.reset();
}

#else  // _WIN32

#include <windows.h>

namespace {

std::wstring Wide(const std::string& utf8) {
    // A failed conversion counts 0 and gives an empty name.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// The system's message for the code in UTF-8, without its trailing line break and full stop. A
// code with no message gives "error" followed by the number.
std::string Reason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = n != 0 ? std::wstring(text, n) : L"error " + std::to_wstring(error);
    if (text != nullptr) LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L'.'))
        wide.pop_back();
    const int len = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(len), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), len, nullptr,
                        nullptr);
    return utf8;
}

}  // namespace

struct TFile::TState {
    HANDLE Handle = INVALID_HANDLE_VALUE;
    HANDLE TargetHandle = INVALID_HANDLE_VALUE;  // the old file, held unshared until it is replaced
    std::wstring TempPath;
    std::wstring TargetPath;

    ~TState() {
        if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
        if (TargetHandle != INVALID_HANDLE_VALUE) CloseHandle(TargetHandle);
        if (!TempPath.empty()) DeleteFileW(TempPath.c_str());
    }
};

TFile::TFile(std::string fullPath, std::unique_ptr<TState> state)
    : Path(std::move(fullPath)), State(std::move(state)) {}

TFile::~TFile() = default;

std::unique_ptr<TFile> TFile::OpenRead(const std::string& fileName) {
    const std::string path = FullPathOf(fileName);
    auto state = std::make_unique<TState>();
    // Shared for reading only: others may read the file but not write it. Create asks for no
    // sharing, so it fails while this handle is open.
    state->Handle = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (state->Handle == INVALID_HANDLE_VALUE) RaiseOpenError(path, Reason(GetLastError()));
    return std::unique_ptr<TFile>(new TFile(path, std::move(state)));
}

std::unique_ptr<TFile> TFile::Create(const std::string& fileName) {
    const std::string path = FullPathOf(fileName);
    auto state = std::make_unique<TState>();
    const std::wstring target = Wide(path);
    // Opening the old file unshared fails while anyone, our own input included, holds it open.
    state->TargetHandle = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    // A missing old file is accepted, since there is nothing to hold and the new file is simply
    // created.
    if (state->TargetHandle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND)
        RaiseCreateError(path, Reason(GetLastError()));
    // The temporary sits beside the target under a fixed suffix, and CREATE_ALWAYS overwrites one
    // that was left behind.
    state->TempPath = target + L".zedrin-new";
    state->TargetPath = target;
    state->Handle = CreateFileW(state->TempPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (state->Handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Cleared before throwing, so that the state's destructor does not delete a file that this
        // call failed to create.
        state->TempPath.clear();
        RaiseCreateError(path, Reason(error));
    }
    return std::unique_ptr<TFile>(new TFile(path, std::move(state)));
}

std::int64_t TFile::Size() {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(State->Handle, &size)) throw TPlatformError(StreamReadErrorText);
    if (SizeTakenForTesting) SizeTakenForTesting(Path);
    return size.QuadPart;
}

void TFile::SetPosition(std::int64_t position) {
    LARGE_INTEGER to{};
    to.QuadPart = position;
    if (!SetFilePointerEx(State->Handle, to, nullptr, FILE_BEGIN)) throw TPlatformError(RangeCheckErrorText);
}

void TFile::ReadExactly(void* buffer, std::int64_t count) {
    auto* bytes = static_cast<char*>(buffer);
    while (count > 0) {
        DWORD got = 0;
        // ReadFile takes a DWORD count, so large requests go in chunks of 0x40000000 bytes.
        // Reading zero bytes means end of file and is an error.
        const DWORD want = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        if (!ReadFile(State->Handle, bytes, want, &got, nullptr) || got == 0)
            throw TPlatformError(StreamReadErrorText);
        bytes += got;
        count -= got;
    }
}

void TFile::WriteExactly(const void* buffer, std::int64_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        DWORD put = 0;
        // Same chunking as for reading; a write that stores nothing is an error.
        const DWORD want = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        if (!WriteFile(State->Handle, bytes, want, &put, nullptr) || put == 0)
            throw TPlatformError(StreamWriteErrorText);
        bytes += put;
        count -= put;
    }
}

void TFile::Close() {
    if (!State) return;
    if (!State->TempPath.empty()) {
        // Flushed first. Both handles are then closed before the move, since the old file was
        // opened without sharing and the temporary is still held by our handle.
        if (!FlushFileBuffers(State->Handle)) throw TPlatformError(StreamWriteErrorText);
        CloseHandle(State->Handle);
        State->Handle = INVALID_HANDLE_VALUE;
        if (State->TargetHandle != INVALID_HANDLE_VALUE) {
            CloseHandle(State->TargetHandle);
            State->TargetHandle = INVALID_HANDLE_VALUE;
        }
        // MOVEFILE_WRITE_THROUGH returns only once the move has been written to disk. On failure
        // the temporary stays named in the state and is deleted with it.
        if (!MoveFileExW(State->TempPath.c_str(), State->TargetPath.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            throw TPlatformError(StreamWriteErrorText);
        State->TempPath.clear();
    }
    State.reset();
}

#endif
