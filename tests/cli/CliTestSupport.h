// Runs zedrin in-process, as a script would run it, and keeps what it printed.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "Codec.h"
#include "OffsetArgument.h"
#include "OffsetText.h"
#include "SheetFixtures.h"
#include "Zedrin.h"

struct TRun {
    int Status;
    std::string Out;
    std::string Err;
};

inline std::string ReadAll(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) != 0;) text.append(buffer, got);
    return text;
}

// input: what "-" reads.
inline TRun RunCli(const std::vector<std::string>& args, const std::string& input = "") {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::FILE* in = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    const int status = RunZedrin(args, {out, err, in});
    TRun run{status, ReadAll(out), ReadAll(err)};
    std::fclose(out);
    std::fclose(err);
    std::fclose(in);
    return run;
}

// Runs script with /bin/sh in folder, where $Z is the zedrin program, for what only a real process
// shows: redirections, closed descriptors, pipes. Its own output is kept beside folder, not in it.
inline TRun RunShell(const std::string& script, const std::filesystem::path& folder) {
    const std::string base = folder.string();
    {
        std::ofstream file(base + ".sh");
        file << "cd '" << base << "' || exit 99\nZ='" << ZEDRIN_BINARY << "'\n" << script << "\n";
    }
    const int raw =
        std::system(("/bin/sh '" + base + ".sh' >'" + base + ".out' 2>'" + base + ".err'").c_str());
    std::ifstream out(base + ".out"), err(base + ".err");
    TRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(std::istreambuf_iterator<char>(out), {}),
             std::string(std::istreambuf_iterator<char>(err), {})};
    for (const char* ending : {".sh", ".out", ".err"}) std::filesystem::remove(base + ending);
    return run;
}

inline TBytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& path, const TBytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::filesystem::path CorpusDir() { return ZEDRIN_CORPUS_DIR; }

inline std::string AsText(const TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
inline TBytes AsBytes(const std::string& text) { return TBytes(text.begin(), text.end()); }

// A fresh folder for one test, removed with it.
class TempDirTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        Dir =
            std::filesystem::temp_directory_path() / ("zedrin-" + std::string(info->test_suite_name()) + "-" +
                                                      info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::filesystem::path Dir;
};
