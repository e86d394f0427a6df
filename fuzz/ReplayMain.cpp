// The plain program that a fuzz target also builds as: it feeds every file named on the command
// line, and every file under every folder named, to the target once, in name order, so that a
// regression folder can be replayed by an ordinary test and a crash can be debugged without libFuzzer.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "FuzzCheck.h"

namespace fs = std::filesystem;

namespace {

// Names beginning with a dot (.gitkeep and the like) are no inputs.
bool IsInput(const fs::path& path) { return path.filename().string().rfind('.', 0) != 0; }

std::vector<fs::path> InputsUnder(const fs::path& folder) {
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && IsInput(entry.path())) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path path(argv[i]);
        std::error_code error;
        if (fs::is_directory(path, error)) {
            const std::vector<fs::path> under = InputsUnder(path);
            inputs.insert(inputs.end(), under.begin(), under.end());
        } else if (fs::is_regular_file(path, error)) {
            inputs.push_back(path);
        } else {
            // A misspelt regression folder must not pass as an empty one.
            std::fprintf(stderr, "%s: no such file or folder: %s\n", argv[0], argv[i]);
            return 2;
        }
    }
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        if (!in.eof() && in.fail()) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], input.c_str());
            return 2;
        }
        // Copied into an array of exactly the file's size, so that an overrun is caught here as under
        // libFuzzer.
        const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", input.c_str(), data.size());
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    std::fprintf(stderr, "%s: %zu inputs replayed, no finding\n", argv[0], inputs.size());
    return 0;
}
