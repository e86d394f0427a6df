/*
 * Opens inputs under a shared flock and records each one's device and inode in a process-wide
 * multiset, so that Create can refuse a file that one of our own inputs holds under any name. For
 * an existing regular file, Create holds the old file under an exclusive flock and writes the
 * content into a hidden sibling made by mkstemp. Close then fsyncs that sibling and renames it
 * over the target. The TState destructor closes both descriptors, unlinks a sibling that was never
 * renamed, and drops the input's registration. An existing device or pipe is written in place
 * instead.
 */
#include "FileStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "FileStreamShared.h"

using namespace FileStreamShared;

namespace {

// The files that our input streams hold open, by device and inode. POSIX has no share modes: this
// catches the same file under another name or a hard link within the program, and the flock locks
// taken beside it let cooperating programs see the same.
std::multiset<std::pair<dev_t, ino_t>>& FilesOpenForReading() {
    // A multiset, because several inputs may hold the same inode, and each input removes only its
    // own entry.
    static std::multiset<std::pair<dev_t, ino_t>> files;
    return files;
}

std::string Reason(int error) { return std::strerror(error); }

void CloseQuietly(int fd) {
    if (fd >= 0) ::close(fd);
}

}  // namespace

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
        if (!TempPath.empty()) ::unlink(TempPath.c_str());
        if (Registered) {
            auto& files = FilesOpenForReading();
            // erase(find) removes one copy and leaves other inputs of the same inode registered;
            // Registered guarantees that Id is present.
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
    if (S_ISDIR(info.st_mode)) RaiseOpenError(path, Reason(EISDIR));
    // Only EWOULDBLOCK, which means another holder has an exclusive lock, refuses the open; any
    // other flock failure is ignored.
    if (::flock(state->Fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) RaiseOpenError(path, InUseReason);
    state->Id = {info.st_dev, info.st_ino};
    // Registered only after every check has passed, so a raised error leaves the set untouched
    // because the destructor skips the erase.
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
    // If canonical fails, target stays the link's own path, and the rename at Close then replaces
    // the link itself.
    if (std::filesystem::is_symlink(path, error)) {
        const auto resolved = std::filesystem::canonical(path, error);
        if (!error) target = resolved.string();
    }

    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists) {
        if (S_ISDIR(info.st_mode)) RaiseCreateError(path, Reason(EISDIR));
        // The same inode under any name or hard link counts as in use.
        if (FilesOpenForReading().count({info.st_dev, info.st_ino}) != 0) RaiseCreateError(path, InUseReason);
    }

    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a pipe has no content to keep: it is written in place.
        state->Fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (state->Fd < 0) RaiseCreateError(path, Reason(errno));
        // TempPath stays empty, so Close only closes the descriptor and renames nothing.
        return std::unique_ptr<TFile>(new TFile(path, std::move(state)));
    }

    if (exists) {
        state->TargetFd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        if (state->TargetFd < 0) RaiseCreateError(path, Reason(errno));
        // The exclusive lock lasts until TState is destroyed, so a cooperating OpenRead fails as
        // in use meanwhile.
        if (::flock(state->TargetFd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            RaiseCreateError(path, InUseReason);
    }

    const std::filesystem::path targetPath(target);
    // The sibling is in the same directory, so the rename stays on one filesystem; for example,
    // /d/out.txt gives /d/.out.txt.XXXXXX, and mkstemp replaces the X's.
    std::string temp =
        (targetPath.parent_path() / ("." + targetPath.filename().string() + ".XXXXXX")).string();
    state->Fd = ::mkstemp(temp.data());
    if (state->Fd < 0) RaiseCreateError(path, Reason(errno));
    // Set only after mkstemp succeeds, so the destructor unlinks only a file that this call made.
    state->TempPath = temp;
    state->TargetPath = target;
    ::flock(state->Fd, LOCK_EX | LOCK_NB);
    ::fcntl(state->Fd, F_SETFD, FD_CLOEXEC);

    mode_t mode;
    if (exists) {
        // Keeps the old file's permission and special bits.
        mode = info.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is put back at once; a mask of 022 gives
        // 0644.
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
    if (SizeTakenForTesting) SizeTakenForTesting(Path);
    return static_cast<std::int64_t>(info.st_size);
}

void TFile::SetPosition(std::int64_t position) {
    // A position past the end succeeds; a negative one makes lseek fail and is reported as a range
    // check error.
    if (::lseek(State->Fd, static_cast<off_t>(position), SEEK_SET) < 0)
        throw TPlatformError(RangeCheckErrorText);
}

void TFile::ReadExactly(void* buffer, std::int64_t count) {
    auto* bytes = static_cast<char*>(buffer);
    while (count > 0) {
        const ssize_t got = ::read(State->Fd, bytes, static_cast<std::size_t>(count));
        if (got < 0 && errno == EINTR) continue;
        // A result of 0 is end of file before count bytes were read.
        if (got <= 0) throw TPlatformError(StreamReadErrorText);
        bytes += got;
        count -= got;
    }
}

void TFile::WriteExactly(const void* buffer, std::int64_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        const ssize_t put = ::write(State->Fd, bytes, static_cast<std::size_t>(count));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw TPlatformError(StreamWriteErrorText);
        bytes += put;
        count -= put;
    }
}

void TFile::Close() {
    if (!State) return;
    if (!State->TempPath.empty()) {
        // fsync comes before rename so the renamed file holds its data. On a throw, TempPath is
        // kept, the destructor later unlinks the sibling, and the old content stays in place.
        if (::fsync(State->Fd) != 0 || ::rename(State->TempPath.c_str(), State->TargetPath.c_str()) != 0)
            throw TPlatformError(StreamWriteErrorText);
        // Otherwise the destructor would unlink the file now at the target path.
        State->TempPath.clear();
    }
    // Closes both descriptors, which releases the lock on the old file; a second Close returns at
    // the check above.
    State.reset();
}

