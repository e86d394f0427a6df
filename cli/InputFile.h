// A file that a subcommand reads: a regular file by name, or a stream (standard input as "-", a
// FIFO, a device, a socket) that can only be read once, from where it is, to its end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Bytes.h"

class TInputFile {
public:
    // name: as the user gave it; "-" is stdIn. Throws TCliError (3) when it cannot be opened or is
    // a folder.
    TInputFile(const std::string& name, std::FILE* stdIn);
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;
    ~TInputFile();

    // As messages name it: 'name' quoted, or "standard input".
    const std::string& Title() const { return TitleText; }
    // The name as the user gave it ("-" for standard input).
    const std::string& Name() const { return NameText; }
    // A regular file's size; none for a stream, whose size is known only once it has been read.
    std::optional<std::uint64_t> Size() const { return SizeKnown; }
    bool IsRegular() const { return SizeKnown.has_value(); }
    // Bytes read or skipped so far: where the next read starts.
    std::uint64_t Position() const { return Pos - Ahead.size(); }

    // The next count bytes (fewer where the input ends), which later reads give again: how a
    // stream is told by its first bytes.
    const TBytes& Peek(std::size_t count);

    // Reads up to maxBytes from Position on; fewer only where the input ends. A regular file that
    // ends before the size it gave is an error, as the file must have changed meanwhile.
    TBytes Read(std::uint64_t maxBytes);
    // Reads from Position on what has come so far, at most maxBytes and at least a byte unless the
    // input ends: for a stream, only what its writer has written, so that a writer that keeps its
    // end open is not waited for; for a regular file, as Read.
    TBytes ReadAvailable(std::uint64_t maxBytes);
    // Moves count bytes on, seeking a regular file and reading a stream; returns how far it got,
    // less than count only where the input ends.
    std::uint64_t Skip(std::uint64_t count);

private:
    void ReadStreamUnbuffered();
    // Appends up to maxBytes from the file to bytes, fewer only where the input ends.
    void AppendFromFile(TBytes& bytes, std::uint64_t maxBytes);
    // One fread of count bytes into into; fewer only where the input ends.
    std::size_t ReadPiece(std::uint8_t* into, std::size_t count);

    std::FILE* File = nullptr;
    bool IsStdIn = false;
    std::string TitleText;
    std::string NameText;
    std::optional<std::uint64_t> SizeKnown;
    std::uint64_t Pos = 0;  // bytes taken from File
    TBytes Ahead;           // taken from File by Peek and not yet read
};

// The whole of an input that may not exceed limit bytes: reads at most limit + 1 bytes, and none of
// a regular file larger than limit, so that an input that is too big is known as such without being
// read to its end. tooBig tells whether it was.
TBytes ReadBounded(TInputFile& input, std::uint64_t limit, bool& tooBig);

// The bytes of the packed stream that begins at input's Position: a regular file's first read
// window, and a stream's bytes only up to the stream's end, so that a writer that keeps its end
// open is not waited for once the stream has come whole. goesOn tells whether a regular file holds
// more bytes after the read window.
TBytes ReadStreamBytes(TInputFile& input, bool& goesOn);

// The read window of every offset, found in one pass over the input, so that a stream is read
// once and no further than the last window, and what lies between is skipped, not kept. A
// stream's window ends where the packed stream at its offset does, as ReadStreamBytes reads it. An
// offset whose window is missing lies at or past the input's end.
std::map<std::int32_t, TBytes> ReadWindows(TInputFile& input, const std::set<std::int32_t>& offsets);
