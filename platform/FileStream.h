// The files that a command opens: an input that others may read but not write while it is open,
// and an output that is created or emptied and shared with no one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TFile {
public:
    // Opens an existing file. Fails with an error that names the full path and the system's reason,
    // also when the file is being written by someone else.
    static std::unique_ptr<TFile> OpenRead(const std::string& fileName);
    // Creates the file, or empties it if it exists. Fails like OpenRead, also when the file is open
    // anywhere, under whatever name or hard link (an input still open cannot become the output).
    // The new content replaces the old only at Close: a command that fails while writing leaves
    // the user's file as it was.
    static std::unique_ptr<TFile> Create(const std::string& fileName);

    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    ~TFile();  // closes; an output never closed with Close is dropped

    std::int64_t Size();
    void SetPosition(std::int64_t position);  // a place past the end is allowed
    // Exactly count bytes, or "Stream read error" / "Stream write error". A count of 0 does nothing.
    void ReadExactly(void* buffer, std::int64_t count);
    void WriteExactly(const void* buffer, std::int64_t count);
    // For an output: puts the written bytes in place of the file's old content, then closes.
    void Close();

    // Lets a test change the file on disk between the moment its size is taken and the read.
    static inline std::function<void(const std::string& fullPath)> SizeTakenForTesting;

private:
    struct TState;
    explicit TFile(std::string fullPath, std::unique_ptr<TState> state);
    std::string Path;
    std::unique_ptr<TState> State;
};
