// Replacing a user's file: the new content is written to a file of its own beside the old one and
// moved over it only once it is whole, so the user's file is always either wholly the old one or
// wholly the new one. Both front ends write every output through this. No Qt.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

// Why a replacement failed. Reason is the system's reason, and names the folder when the folder is
// what refused the new file; the caller names the file itself.
class TReplaceError : public std::runtime_error {
public:
    enum TStage {
        Creating,  // the file or its folder refused it; nothing was written
        Writing,   // a write, the flush to disk or the final move failed; the old content stays
    };
    TReplaceError(TStage stage, const std::string& reason, bool heldOpen = false)
        : std::runtime_error(reason), Stage(stage), HeldOpen(heldOpen) {}
    TStage Stage;
    // The file is open in a program that does not let it be written or replaced meanwhile (a
    // sharing or lock violation of Windows; a program of our own may be that program).
    bool HeldOpen;
};

// One replacement, from the moment the file is chosen until its new content is in place.
//
// A regular file, or a name not yet taken, is replaced by a new file made beside it: created
// exclusively under a unique name, readable by its owner alone until it is whole, then given the
// old file's mode, owner and group (or a new file's default mode), flushed to disk, moved over the
// old name, and the folder flushed too. A symbolic link stays a link: the file it finally names is
// replaced, or created when the link dangles. A device, a FIFO or a socket is written in place.
// A file that the user may not write is refused before anything is made, as a shell refuses it.
// While the new file exists, SIGINT, SIGTERM and SIGHUP remove it before the program ends.
class TFileReplacement {
public:
    // path: as the user gave it, UTF-8. Throws TReplaceError (Creating).
    explicit TFileReplacement(const std::string& path);
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;
    // Without Commit the new file is removed and the old content stays as it was.
    ~TFileReplacement();

    // Appends to the new content. Throws TReplaceError (Writing).
    void Write(const void* data, std::size_t size);
    // Puts the new content in place of the old. Throws TReplaceError (Writing).
    void Commit();

    // The file that is replaced: the path given, or where its links finally lead.
    const std::string& TargetPath() const;
    // Whether the content goes straight into the target (a device, a FIFO or a socket).
    bool InPlace() const;

private:
    struct TState;
    std::unique_ptr<TState> State;
};

// Writes data as the whole new content of path, through one TFileReplacement.
void ReplaceFileContent(const std::string& path, const void* data, std::size_t size);

// Whether path names the very file that standard output is (same device and inode as descriptor 1),
// so that a caller treats it as "-" and keeps its report off it.
bool IsStandardOutput(const std::string& path);
