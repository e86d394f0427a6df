#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "FileReplace.h"
#include "FileStream.h"
#include "FileStreamShared.h"

using namespace FileStreamShared;

namespace {

// The files that our input streams hold open, by device and inode. POSIX has no share modes: this
// catches the same file under another name or a hard link within the program, and the flock locks
// taken beside it let cooperating programs see the same.
std::multiset<std::pair<dev_t, ino_t>>& FilesOpenForReading() {
    static std::multiset<std::pair<dev_t, ino_t>> files;
    return files;
}

std::string Reason(int error) { return std::strerror(error); }

constexpr const char* NotRegularReason = "it is not a regular file";

void CloseQuietly(int fd) {
    if (fd >= 0) ::close(fd);
}

}  // namespace

struct TFile::TState {
    int Fd = -1;  // an input
    bool Registered = false;
    std::pair<dev_t, ino_t> Id{};
    // An output: its content goes to a new file that replaces the old one at Close. TargetFd
    // holds the old file, locked, so that nobody opens it meanwhile.
    std::unique_ptr<TFileReplacement> Output;
    int TargetFd = -1;

    ~TState() {
        CloseQuietly(Fd);
        CloseQuietly(TargetFd);
        if (Registered) {
            auto& files = FilesOpenForReading();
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
    // Without O_NONBLOCK a FIFO would hold the window in open() until someone writes to it.
    state->Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (state->Fd < 0) RaiseOpenError(path, Reason(errno));
    struct stat info {};
    if (::fstat(state->Fd, &info) != 0) RaiseOpenError(path, Reason(errno));
    if (S_ISDIR(info.st_mode)) RaiseOpenError(path, Reason(EISDIR));
    // A device or a pipe has no size and no offsets: a command reads only files.
    if (!S_ISREG(info.st_mode)) RaiseOpenError(path, NotRegularReason);
    ::fcntl(state->Fd, F_SETFL, ::fcntl(state->Fd, F_GETFL) & ~O_NONBLOCK);
    if (::flock(state->Fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) RaiseOpenError(path, InUseReason);
    state->Id = {info.st_dev, info.st_ino};
    FilesOpenForReading().insert(state->Id);
    state->Registered = true;
    return std::unique_ptr<TFile>(new TFile(path, std::move(state)));
}

std::unique_ptr<TFile> TFile::Create(const std::string& fileName) {
    const std::string path = FullPathOf(fileName);
    auto state = std::make_unique<TState>();

    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) RaiseCreateError(path, Reason(EISDIR));
        if (FilesOpenForReading().count({info.st_dev, info.st_ino}) != 0) RaiseCreateError(path, InUseReason);
        if (S_ISREG(info.st_mode)) {
            state->TargetFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
            if (state->TargetFd >= 0 && ::flock(state->TargetFd, LOCK_EX | LOCK_NB) != 0 &&
                errno == EWOULDBLOCK)
                RaiseCreateError(path, InUseReason);
        }
    }
    try {
        state->Output = std::make_unique<TFileReplacement>(path);
    } catch (const TReplaceError& error) {
        RaiseCreateError(path, error.what());
    }
    return std::unique_ptr<TFile>(new TFile(path, std::move(state)));
}

std::int64_t TFile::Size() {
    struct stat info {};
    if (::fstat(State->Fd, &info) != 0) throw TPlatformError(StreamReadErrorText);
    if (SizeTakenForTesting) SizeTakenForTesting(Path);
    return static_cast<std::int64_t>(info.st_size);
}

void TFile::SetPosition(std::int64_t position) {
    if (::lseek(State->Fd, static_cast<off_t>(position), SEEK_SET) < 0)
        throw TPlatformError(RangeCheckErrorText);
}

void TFile::ReadExactly(void* buffer, std::int64_t count) {
    auto* bytes = static_cast<char*>(buffer);
    while (count > 0) {
        const ssize_t got = ::read(State->Fd, bytes, static_cast<std::size_t>(count));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw TPlatformError(StreamReadErrorText);
        bytes += got;
        count -= got;
    }
}

void TFile::WriteExactly(const void* buffer, std::int64_t count) {
    if (count <= 0) return;
    try {
        State->Output->Write(buffer, static_cast<std::size_t>(count));
    } catch (const TReplaceError&) {
        throw TPlatformError(StreamWriteErrorText);
    }
}

void TFile::Close() {
    if (!State) return;
    if (State->Output) {
        try {
            State->Output->Commit();
        } catch (const TReplaceError&) {
            throw TPlatformError(StreamWriteErrorText);
        }
    }
    State.reset();
}
