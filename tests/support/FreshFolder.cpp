/*
 * Makes and removes one test's temporary folder. The constructor builds a name from the label,
 * tries random suffixes until one makes a new folder, and the destructor removes the folder with
 * all it holds.
 */
#include "FreshFolder.h"

#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

TFreshFolder::TFreshFolder(std::string_view label) {
    std::string name = "zedrin-";
    for (const char c : label) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        name += plain ? c : '-';
    }
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device seed;
    // Two draws from the device seed the 64-bit engine; each suffix is below one billion.
    std::mt19937_64 chance((std::uint64_t{seed()} << 32) ^ seed());
    // A folder that is already there belongs to another run: the next name is tried, never that one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder = base / (name + "-" + std::to_string(chance() % 1000000000));
        std::error_code error;
        // An existing folder gives false with no error, so another name is tried; any other error
        // throws at once.
        if (std::filesystem::create_directory(folder, error)) {
            Folder = folder;
            return;
        }
        if (error)
            throw std::runtime_error("cannot make a test folder " + folder.string() + ": " + error.message());
    }
    throw std::runtime_error("cannot make a test folder under " + base.string() + " named " + name);
}

TFreshFolder::~TFreshFolder() {
    std::error_code ignored;
    // Errors are ignored so the destructor never throws.
    std::filesystem::remove_all(Folder, ignored);
}
