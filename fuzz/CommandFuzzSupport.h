// What the fuzz targets of zedrin's commands share: a folder of the process's own for the files a
// command reads and writes, and a run of the command in-process that checks it closed every file
// it opened.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Codec.h"
#include "FuzzCheck.h"
#include "Zedrin.h"

// Removed when the process exits. It is never destroyed, so that the removal at exit can still name it.
inline const std::filesystem::path& WorkFolder() {
    namespace fs = std::filesystem;
    static const fs::path* const folder = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        const auto* path = new fs::path(base / ("zedrin-fuzz-" + std::to_string(::getpid())));
        fs::create_directories(*path);
        return path;
    }();
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code error;
                                          fs::remove_all(WorkFolder(), error);
                                      }) == 0;
    static_cast<void>(removedAtExit);
    return *folder;
}

inline std::size_t FilesInWorkFolder() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(WorkFolder()), {}));
}

inline int OpenFiles() {
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr) return -1;
    int count = 0;
    while (::readdir(folder) != nullptr) ++count;
    ::closedir(folder);
    return count;
}

inline TBytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& path, const TBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ZEDRIN_CHECK(out.good());
}

struct TCommandRun {
    int Status;
    std::string Out;
    std::string Err;
};

// As a fresh run of the program. input: what "-" reads.
inline TCommandRun RunCommand(const std::vector<std::string>& args, const TBytes& input = {}) {
    const auto readAll = [](std::FILE* file) {
        std::rewind(file);
        std::string text;
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) != 0;)
            text.append(buffer, got);
        std::fclose(file);
        return text;
    };
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::FILE* in = std::tmpfile();
    ZEDRIN_CHECK(out != nullptr && err != nullptr && in != nullptr);
    ZEDRIN_CHECK(input.empty() || std::fwrite(input.data(), 1, input.size(), in) == input.size());
    std::rewind(in);
    const int filesBefore = OpenFiles();
    const int status = RunZedrin(args, {out, err, in});
    ZEDRIN_CHECK(OpenFiles() == filesBefore);
    std::fclose(in);
    return {status, readAll(out), readAll(err)};
}
