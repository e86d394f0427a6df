#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include "FileReplace.h"

namespace {

std::string Reason(int error) { return std::strerror(error); }

[[noreturn]] void Fail(TReplaceError::TStage stage, int error) { throw TReplaceError(stage, Reason(error)); }

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the links of path finally lead; a path that does not exist (a new file, or what a dangling
// link names) is returned as it is, to be created.
std::string FinalTarget(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno == ENOENT) return current;
            Fail(TReplaceError::Creating, errno);
        }
        if (!S_ISLNK(info.st_mode)) return current;
        std::array<char, PATH_MAX> buffer{};
        const ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (length < 0) Fail(TReplaceError::Creating, errno);
        if (static_cast<std::size_t>(length) >= buffer.size()) Fail(TReplaceError::Creating, ENAMETOOLONG);
        std::string next(buffer.data(), static_cast<std::size_t>(length));
        if (next.empty()) Fail(TReplaceError::Creating, ENOENT);
        current = next[0] == '/' ? next : FolderOf(current) + "/" + next;
    }
    Fail(TReplaceError::Creating, ELOOP);
}

// The new files that exist right now, so that a signal that ends the program can remove them. A
// signal handler may only read plain memory, hence fixed slots.
constexpr int SlotCount = 16;
char PendingPaths[SlotCount][PATH_MAX];
volatile std::sig_atomic_t PendingUsed[SlotCount];
std::mutex SlotsMutex;

constexpr std::array<int, 3> CleanedSignals = {SIGINT, SIGTERM, SIGHUP};
struct sigaction PreviousActions[CleanedSignals.size()];

void RemovePendingAndRaise(int signal) {
    for (int slot = 0; slot < SlotCount; ++slot)
        if (PendingUsed[slot]) ::unlink(PendingPaths[slot]);
    for (std::size_t i = 0; i < CleanedSignals.size(); ++i)
        if (CleanedSignals[i] == signal) ::sigaction(signal, &PreviousActions[i], nullptr);
    // Under the action the program had before, so that it ends with the signal's usual status.
    ::raise(signal);
}

void InstallSignalCleanupOnce() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (std::size_t i = 0; i < CleanedSignals.size(); ++i) {
            ::sigaction(CleanedSignals[i], nullptr, &PreviousActions[i]);
            // A signal the program ignores (nohup) stays ignored.
            if (PreviousActions[i].sa_handler == SIG_IGN) continue;
            struct sigaction action {};
            action.sa_handler = RemovePendingAndRaise;
            sigemptyset(&action.sa_mask);
            for (const int other : CleanedSignals) sigaddset(&action.sa_mask, other);
            ::sigaction(CleanedSignals[i], &action, nullptr);
        }
    });
}

int ClaimSlot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    InstallSignalCleanupOnce();
    const std::lock_guard lock(SlotsMutex);
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (PendingUsed[slot]) continue;
        std::memcpy(PendingPaths[slot], path.c_str(), path.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        PendingUsed[slot] = 1;
        return slot;
    }
    return -1;
}

void ReleaseSlot(int slot) {
    if (slot < 0) return;
    const std::lock_guard lock(SlotsMutex);
    PendingUsed[slot] = 0;
}

std::string RandomPart() {
    constexpr char Alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, 8> bytes{};
    if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        // Without the system's random bytes the name need only differ from the last attempt's.
        static std::atomic<unsigned long long> counter{0};
        const unsigned long long seed = (static_cast<unsigned long long>(::getpid()) << 32) ^ ++counter;
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(seed >> (8 * i));
    }
    std::string text;
    for (const unsigned char byte : bytes) text.push_back(Alphabet[byte % (sizeof Alphabet - 1)]);
    return text;
}

// ".<name>.<random>.zedrin", with as much of the name kept as the folder's longest name allows,
// cut where a UTF-8 character begins.
std::string TemporaryName(const std::string& folder, const std::string& name) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t maxName = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
    const std::string suffix = "." + RandomPart() + ".zedrin";
    const std::size_t room = maxName > suffix.size() + 1 ? maxName - suffix.size() - 1 : 0;
    std::size_t keep = std::min(name.size(), room);
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return "." + name.substr(0, keep) + suffix;
}

// The folder is what refuses: say so, so that nobody looks for the fault in the file.
std::string FolderReason(const std::string& folder, int error) {
    if (error == EACCES || error == EPERM || error == EROFS)
        return "the folder '" + folder + "' does not let a file be made in it: " + Reason(error);
    return Reason(error);
}

void WriteAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) Fail(TReplaceError::Writing, errno);
        if (put == 0) Fail(TReplaceError::Writing, EIO);
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
}

}  // namespace

struct TFileReplacement::TState {
    std::string Target;
    std::string Folder;
    std::string TempPath;  // empty when written in place, or once moved over the target
    int Fd = -1;
    int Slot = -1;
    bool InPlace = false;
    bool Existed = false;
    struct stat Old {};

    ~TState() {
        if (Fd >= 0) ::close(Fd);
        if (!TempPath.empty()) ::unlink(TempPath.c_str());
        ReleaseSlot(Slot);
    }
};

TFileReplacement::TFileReplacement(const std::string& path) : State(std::make_unique<TState>()) {
    TState& state = *State;
    state.Target = FinalTarget(path);
    state.Folder = FolderOf(state.Target);

    state.Existed = ::stat(state.Target.c_str(), &state.Old) == 0;
    if (!state.Existed && errno != ENOENT) Fail(TReplaceError::Creating, errno);
    if (state.Existed && S_ISDIR(state.Old.st_mode)) Fail(TReplaceError::Creating, EISDIR);

    if (state.Existed && !S_ISREG(state.Old.st_mode)) {
        // A device, a FIFO or a socket has no content of its own to keep.
        state.InPlace = true;
        state.Fd = ::open(state.Target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (state.Fd < 0) Fail(TReplaceError::Creating, errno);
        return;
    }
    // As a shell's redirection would: a file the user may not write is not theirs to replace.
    if (state.Existed && ::faccessat(AT_FDCWD, state.Target.c_str(), W_OK, AT_EACCESS) != 0)
        Fail(TReplaceError::Creating, errno);

    constexpr int Attempts = 16;
    for (int attempt = 0; attempt < Attempts && state.Fd < 0; ++attempt) {
        const std::string candidate = state.Folder + "/" + TemporaryName(state.Folder, NameOf(state.Target));
        // Readable by the owner alone until it is whole: it may hold what the old file protected.
        state.Fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
        if (state.Fd >= 0) {
            state.TempPath = candidate;
            state.Slot = ClaimSlot(candidate);
        } else if (errno != EEXIST) {
            throw TReplaceError(TReplaceError::Creating, FolderReason(state.Folder, errno));
        }
    }
    if (state.Fd < 0) Fail(TReplaceError::Creating, EEXIST);
}

TFileReplacement::~TFileReplacement() = default;

void TFileReplacement::Write(const void* data, std::size_t size) { WriteAll(State->Fd, data, size); }

void TFileReplacement::Commit() {
    TState& state = *State;
    if (state.InPlace) {
        const int fd = state.Fd;
        state.Fd = -1;
        if (::close(fd) != 0 && errno != EINTR) Fail(TReplaceError::Writing, errno);
        return;
    }

    mode_t mode;
    if (state.Existed) {
        // Owner and group as far as the user may keep them; a user may not give a file away.
        if (::fchown(state.Fd, state.Old.st_uid, state.Old.st_gid) != 0 &&
            ::fchown(state.Fd, static_cast<uid_t>(-1), state.Old.st_gid) != 0) {
            // The new file stays the user's own, in the user's group.
        }
        mode = state.Old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(state.Fd, mode) != 0) Fail(TReplaceError::Writing, errno);
    if (::fsync(state.Fd) != 0) Fail(TReplaceError::Writing, errno);
    const int fd = state.Fd;
    state.Fd = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail(TReplaceError::Writing, errno);
    if (::rename(state.TempPath.c_str(), state.Target.c_str()) != 0) Fail(TReplaceError::Writing, errno);
    state.TempPath.clear();
    ReleaseSlot(state.Slot);
    state.Slot = -1;

    // The new name must outlast a crash as well as the content does.
    const int folder = ::open(state.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

const std::string& TFileReplacement::TargetPath() const { return State->Target; }

bool TFileReplacement::InPlace() const { return State->InPlace; }

bool IsStandardOutput(const std::string& path) {
    struct stat out {};
    struct stat named {};
    if (::fstat(STDOUT_FILENO, &out) != 0 || ::stat(path.c_str(), &named) != 0) return false;
    return out.st_dev == named.st_dev && out.st_ino == named.st_ino;
}
