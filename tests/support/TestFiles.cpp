/*
 * Reads and writes whole fixture files in binary mode, so bytes pass unchanged, and reads a C
 * stream back from its start.
 */
#include "TestFiles.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

void Write(const std::filesystem::path& path, const char* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    // Closing flushes before the check, so a failed flush also throws.
    out.close();
    if (!out) throw std::runtime_error("cannot write the fixture " + path.string());
}

}  // namespace

TBytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as no bytes.
    return TBytes(std::istreambuf_iterator<char>(in), {});
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return MissingFileText;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const TBytes& bytes) {
    Write(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
    Write(path, text.data(), text.size());
}

std::string StreamText(std::FILE* stream) {
    // Writing leaves the position at the end, so the stream is rewound before it is read.
    std::rewind(stream);
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) != 0;)
        text.append(buffer, got);
    return text;
}
