// Runs zedrin in-process, as a script would run it, and keeps what it printed.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "Codec.h"
#include "Corpus.h"
#include "SheetFixtures.h"
#include "TempDirTest.h"
#include "TestFiles.h"
#include "Zedrin.h"

// An offset whose value the codec decides, as zedrin writes it: "$" and six capital hexadecimal digits.
// Written out here, apart from the program's own text, so that a change of that text fails the tests.
inline std::string HexOffset(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "$%06llX", static_cast<unsigned long long>(value));
    return text;
}

struct TRun {
    int Status;
    std::string Out;
    std::string Err;
};

// input: what "-" reads.
inline TRun RunCli(const std::vector<std::string>& args, const std::string& input = "") {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::FILE* in = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    const int status = RunZedrin(args, {out, err, in});
    TRun run{status, StreamText(out), StreamText(err)};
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
    TRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(base + ".out"), ReadText(base + ".err")};
    for (const char* ending : {".sh", ".out", ".err"}) std::filesystem::remove(base + ending);
    return run;
}
