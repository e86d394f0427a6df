#include "InputFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "CliSupport.h"
#include "FileNames.h"
#include "PackedFormat.h"
#include "StandardStreams.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t ChunkBytes = 1 << 16;

}  // namespace

TInputFile::TInputFile(const std::string& name, std::FILE* stdIn) : NameText(name) {
    if (name == "-") {
        IsStdIn = true;
        File = stdIn;
        TitleText = "standard input";
        UseBinaryMode(stdIn);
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
    if (!File) throw TCliError(ExitFileError, "cannot open " + TitleText + ": " + std::strerror(errno));
    if (status.type() == fs::file_type::regular) {
        const std::uint64_t size = fs::file_size(PathOf(name), error);
        if (!error) SizeKnown = size;
    }
}

TInputFile::~TInputFile() {
    if (!IsStdIn && File) std::fclose(File);
}

const TBytes& TInputFile::Peek(std::size_t count) {
    if (Ahead.size() < count) {
        TBytes more = ReadFromFile(count - Ahead.size());
        Ahead.insert(Ahead.end(), more.begin(), more.end());
    }
    return Ahead;
}

TBytes TInputFile::Read(std::uint64_t maxBytes) {
    const std::size_t early = static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, Ahead.size()));
    TBytes bytes(Ahead.begin(), Ahead.begin() + static_cast<std::ptrdiff_t>(early));
    Ahead.erase(Ahead.begin(), Ahead.begin() + static_cast<std::ptrdiff_t>(early));
    if (early == maxBytes) return bytes;
    const TBytes more = ReadFromFile(maxBytes - early);
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

TBytes TInputFile::ReadFromFile(std::uint64_t maxBytes) {
    if (SizeKnown) maxBytes = std::min(maxBytes, *SizeKnown - std::min(Pos, *SizeKnown));
    TBytes bytes;
    while (bytes.size() < maxBytes) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes - bytes.size(), ChunkBytes));
        const std::size_t had = bytes.size();
        bytes.resize(had + want);
        const std::size_t got = std::fread(bytes.data() + had, 1, want, File);
        bytes.resize(had + got);
        Pos += got;
        if (got == want) continue;
        if (std::ferror(File))
            throw TCliError(ExitFileError, "cannot read " + TitleText + ": " + std::strerror(errno));
        if (SizeKnown) throw TCliError(ExitFileError, "cannot read " + TitleText + ": the file ends early");
        break;
    }
    return bytes;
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
    TBytes bytes = input.Read(limit + 1);
    tooBig = bytes.size() > limit;
    if (tooBig) bytes.resize(static_cast<std::size_t>(limit));
    return bytes;
}

namespace {

// Reads on into bytes until the stream they begin with ends within them, or the read window is
// full, or the input ends. Each decoding says how many bytes the stream lacks when the rest reads
// as 0, and those are asked for: often no more than it needs, so that a writer that keeps its end
// open is not waited for once the stream has come whole. That guess can be too high, so after a
// few rounds the rest of the window is read as before.
void ReadToStreamEnd(TInputFile& input, TBytes& bytes) {
    constexpr std::uint64_t window = PackedFormat::ReadWindowBytes;
    constexpr int guesses = 16;
    if (bytes.empty()) bytes = input.Read(1);
    for (int round = 0; !bytes.empty() && bytes.size() < window; ++round) {
        const std::uint32_t lacking = DecodeFresh(bytes).PastEnd;
        if (lacking == 0) break;
        const std::uint64_t ask = round < guesses ? lacking : window;
        const TBytes more = input.Read(std::min<std::uint64_t>(ask, window - bytes.size()));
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
        if (!input.IsRegular() && offset == *offsets.rbegin()) {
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
