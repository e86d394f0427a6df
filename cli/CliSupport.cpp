#include "CliSupport.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "FileReplace.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace fs = std::filesystem;

namespace {

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

std::string SystemReason(int error) { return std::strerror(error); }

std::string ReadReason(std::FILE* file) {
    return std::ferror(file) ? SystemReason(errno) : std::string("the file ends early");
}

void WriteAll(std::FILE* file, const std::uint8_t* data, std::size_t size, const std::string& name) {
    if ((size != 0 && std::fwrite(data, 1, size, file) != size) || std::fflush(file) != 0)
        throw TCliError(ExitFileError, "cannot write " + name + ": " + SystemReason(errno));
}

}  // namespace

std::string Quoted(const fs::path& path) {
    std::string text = path.string();
    text.insert(text.begin(), '\'');
    text.push_back('\'');
    return text;
}

std::uint64_t FileSizeOf(const fs::path& path) {
    std::error_code error;
    const std::uint64_t size = fs::file_size(path, error);
    if (error) throw TCliError(ExitFileError, "cannot open " + Quoted(path) + ": " + error.message());
    return size;
}

TBytes ReadFileBytes(const fs::path& path, std::uint64_t offset, std::uint64_t maxBytes) {
    TFilePtr file(std::fopen(path.string().c_str(), "rb"));
    if (!file) throw TCliError(ExitFileError, "cannot open " + Quoted(path) + ": " + SystemReason(errno));
    std::error_code error;
    if (fs::is_directory(path, error))
        throw TCliError(ExitFileError, "cannot open " + Quoted(path) + ": " + SystemReason(EISDIR));
    if (offset != 0 && std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0)
        throw TCliError(ExitFileError, "cannot read " + Quoted(path) + ": " + SystemReason(errno));
    TBytes bytes(maxBytes);
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (got != bytes.size())
        throw TCliError(ExitFileError, "cannot read " + Quoted(path) + ": " + ReadReason(file.get()));
    return bytes;
}

void RefuseOutputOntoInput(const fs::path& input, const fs::path& output) {
    std::error_code error;
    if (fs::equivalent(input, output, error))
        throw TCliError(ExitFileError,
                        "cannot create " + Quoted(output) + ": it is the input file " + Quoted(input));
}

void WriteOutput(const std::string& output, const std::uint8_t* data, std::size_t size, std::FILE* stdOut) {
    // A name of the very file that standard output is must not open it a second time: the two
    // would write at offsets of their own over each other.
    if (output == "-" || IsStandardOutput(output)) {
#ifdef _WIN32
        _setmode(_fileno(stdOut), _O_BINARY);
#endif
        WriteAll(stdOut, data, size, "standard output");
        return;
    }
    try {
        ReplaceFileContent(output, data, size);
    } catch (const TReplaceError& error) {
        const char* action = error.Stage == TReplaceError::Creating ? "cannot create " : "cannot write ";
        throw TCliError(ExitFileError, action + Quoted(output) + ": " + error.what());
    }
}

void PrintLine(std::FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
    std::fputc('\n', stream);
}
