#include "InputFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "Codec.h"
#include "ExitStatus.h"
#include "FileNames.h"
#include "OffsetArgument.h"
#include "PackedFormat.h"
#include "StandardStreams.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t ChunkBytes = 1 << 16;
// What a regular file is read by: small enough to stay in the processor's cache between the read
// and its copy into place.
constexpr std::size_t CachedPieceBytes = 1 << 18;
// What a stream is kept in until it ends: large enough that its pieces are few.
constexpr std::size_t StreamPieceBytes = 1 << 22;

}  // namespace

TInputFile::TInputFile(const std::string& name, std::FILE* stdIn) : NameText(name) {
    if (name == "-") {
        IsStdIn = true;
        File = stdIn;
        TitleText = "standard input";
        UseBinaryMode(stdIn);
        ReadStreamUnbuffered();
        // Standard input redirected from a regular file is still read as a stream: it may not be
        // at its start, and a pipe would not say so.
        return;
    }
    TitleText = Quoted(name);
    std::error_code error;
    const fs::file_status status = fs::status(PathOf(name), error);
    if (status.type() == fs::file_type::directory)
        throw TCliError(ExitFileError, "cannot open " + TitleText + ": " + std::strerror(EISDIR));
    File = OpenFileByName(name, "rb");
    if (!File) throw TCliError(ExitFileError, "cannot open " + TitleText + ": " + OpenFailure());
    if (status.type() == fs::file_type::regular) {
        const std::uint64_t size = fs::file_size(PathOf(name), error);
        if (!error) SizeKnown = size;
    }
    if (!SizeKnown) ReadStreamUnbuffered();
}

// ReadAvailable reads a stream's descriptor directly, so no bytes may wait in the C library's
// buffer where it would not see them; the descriptor is read in large pieces all the same.
void TInputFile::ReadStreamUnbuffered() { std::setvbuf(File, nullptr, _IONBF, 0); }

TInputFile::~TInputFile() {
    if (!IsStdIn && File) std::fclose(File);
}

const TBytes& TInputFile::Peek(std::size_t count) {
    if (Ahead.size() < count) AppendFromFile(Ahead, count - Ahead.size());
    return Ahead;
}

TBytes TInputFile::Read(std::uint64_t maxBytes) {
    const auto early = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(maxBytes, Ahead.size()));
    TBytes bytes(Ahead.begin(), Ahead.begin() + early);
    Ahead.erase(Ahead.begin(), Ahead.begin() + early);
    AppendFromFile(bytes, maxBytes - bytes.size());
    return bytes;
}

TBytes TInputFile::ReadAvailable(std::uint64_t maxBytes) {
    if (!Ahead.empty()) return Read(std::min<std::uint64_t>(maxBytes, Ahead.size()));
    const int descriptor = SizeKnown ? -1 : fileno(File);
    if (descriptor < 0 || maxBytes == 0) return Read(maxBytes);
    TBytes bytes(static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, ChunkBytes)));
    // One read of a pipe, FIFO or terminal returns what its writer has written so far, at least a
    // byte, on every system: it waits only while nothing has come.
    long got = 0;
    do got = ::read(descriptor, bytes.data(), static_cast<unsigned>(bytes.size()));
    while (got < 0 && errno == EINTR);
    if (got < 0) throw TCliError(ExitFileError, "cannot read " + TitleText + ": " + std::strerror(errno));
    bytes.resize(static_cast<std::size_t>(got));
    Pos += bytes.size();
    return bytes;
}

std::size_t TInputFile::ReadPiece(std::uint8_t* into, std::size_t count) {
    const std::size_t got = std::fread(into, 1, count, File);
    Pos += got;
    if (got < count && std::ferror(File))
        throw TCliError(ExitFileError, "cannot read " + TitleText + ": " + std::strerror(errno));
    return got;
}

void TInputFile::AppendFromFile(TBytes& bytes, std::uint64_t maxBytes) {
    if (SizeKnown) {
        // A regular file's bytes go into memory of their own size, taken once: the file's size as
        // it was opened bounds them, so a file that grows meanwhile is read no further.
        const std::uint64_t want = std::min(maxBytes, *SizeKnown - std::min(Pos, *SizeKnown));
        if (want == 0) return;
        bytes.reserve(bytes.size() + static_cast<std::size_t>(want));
        const std::size_t pieceBytes =
            static_cast<std::size_t>(std::min<std::uint64_t>(want, CachedPieceBytes));
        const auto piece = std::make_unique_for_overwrite<std::uint8_t[]>(pieceBytes);
        for (std::uint64_t left = want; left != 0;) {
            const std::size_t ask = static_cast<std::size_t>(std::min<std::uint64_t>(left, pieceBytes));
            const std::size_t got = ReadPiece(piece.get(), ask);
            bytes.insert(bytes.end(), piece.get(), piece.get() + got);
            left -= got;
            if (got < ask)
                throw TCliError(ExitFileError, "cannot read " + TitleText + ": the file ends early");
        }
        return;
    }
    // A stream's size is known only at its end: it is read into pieces of a fixed size, joined
    // once it has ended, so that it is neither zero-filled first nor moved as it grows, and what
    // it takes at most is its own size and a piece.
    struct TPiece {
        std::unique_ptr<std::uint8_t[]> Bytes;
        std::size_t Size;
    };
    std::vector<TPiece> pieces;
    std::uint64_t total = 0;
    while (total < maxBytes) {
        const std::size_t ask =
            static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes - total, StreamPieceBytes));
        TPiece piece{std::make_unique_for_overwrite<std::uint8_t[]>(ask), 0};
        piece.Size = ReadPiece(piece.Bytes.get(), ask);
        total += piece.Size;
        pieces.push_back(std::move(piece));
        if (pieces.back().Size < ask) break;
    }
    bytes.reserve(bytes.size() + static_cast<std::size_t>(total));
    for (TPiece& piece : pieces) {
        bytes.insert(bytes.end(), piece.Bytes.get(), piece.Bytes.get() + piece.Size);
        piece.Bytes.reset();
    }
}

std::uint64_t TInputFile::Skip(std::uint64_t count) {
    if (!Ahead.empty()) {
        const std::uint64_t early = Read(std::min<std::uint64_t>(count, Ahead.size())).size();
        return early + Skip(count - early);
    }
    if (SizeKnown) {
        const std::uint64_t moved = std::min(count, *SizeKnown - std::min(Pos, *SizeKnown));
        // Offsets are at most 31 bits, so a long holds them on every system.
        if (moved != 0 && std::fseek(File, static_cast<long>(Pos + moved), SEEK_SET) != 0)
            throw TCliError(ExitFileError, "cannot read " + TitleText + ": " + std::strerror(errno));
        Pos += moved;
        return moved;
    }
    std::uint64_t moved = 0;
    while (moved < count) {
        const TBytes dropped = Read(std::min<std::uint64_t>(count - moved, ChunkBytes));
        if (dropped.empty()) break;
        moved += dropped.size();
    }
    return moved;
}

TBytes ReadBounded(TInputFile& input, std::uint64_t limit, bool& tooBig) {
    if (input.Size() && *input.Size() - std::min(input.Position(), *input.Size()) > limit) {
        tooBig = true;
        return {};
    }
    // A byte past the limit is looked at, not read into the bytes: they are never held past it.
    TBytes bytes = input.Read(limit);
    tooBig = bytes.size() == limit && !input.Peek(1).empty();
    return bytes;
}

namespace {

// Reads on into bytes until the stream they begin with ends within them, or the read window is
// full, or the input ends. Each piece is what the writer has written so far, so that a writer
// that keeps its end open is not waited for once the stream has come whole.
void ReadToStreamEnd(TInputFile& input, TBytes& bytes) {
    constexpr std::uint64_t window = PackedFormat::ReadWindowBytes;
    while (bytes.size() < window && (bytes.empty() || DecodeAlone(bytes).PastEnd != 0)) {
        const TBytes more = input.ReadAvailable(window - bytes.size());
        if (more.empty()) break;
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
}

}  // namespace

TBytes ReadStreamBytes(TInputFile& input, bool& goesOn) {
    constexpr std::uint64_t window = PackedFormat::ReadWindowBytes;
    goesOn = false;
    if (input.Size()) {
        const std::uint64_t left = *input.Size() - std::min(input.Position(), *input.Size());
        goesOn = left > window;
        return input.Read(std::min(left, window));
    }
    TBytes bytes;
    ReadToStreamEnd(input, bytes);
    return bytes;
}

std::map<std::int32_t, TBytes> ReadWindows(TInputFile& input, const std::set<std::int32_t>& offsets) {
    std::map<std::int32_t, TBytes> windows;
    TBytes buffer;  // the input from bufferStart up to its position
    std::uint64_t bufferStart = 0;
    for (const std::int32_t offset : offsets) {
        const auto at = static_cast<std::uint64_t>(offset);
        const std::uint64_t end = bufferStart + buffer.size();
        if (at >= end) {
            buffer.clear();
            bufferStart = end + input.Skip(at - end);
            if (bufferStart < at) break;
        } else {
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(at - bufferStart));
            bufferStart = at;
        }
        // Each stream of a pipe is read only up to its end, so that a writer that keeps its end
        // open is waited for by no offset whose stream has come whole.
        if (!input.IsRegular()) {
            ReadToStreamEnd(input, buffer);
        } else if (buffer.size() < PackedFormat::ReadWindowBytes) {
            const TBytes more = input.Read(PackedFormat::ReadWindowBytes - buffer.size());
            buffer.insert(buffer.end(), more.begin(), more.end());
        }
        if (buffer.empty()) break;
        windows.emplace(offset, buffer);
    }
    return windows;
}
