#include <cerrno>
#include <cstring>

#include "FileNames.h"

// The system takes the bytes of a name as they are.
std::filesystem::path PathOf(const std::string& name) { return name; }

std::string NameOf(const std::filesystem::path& path) { return path.string(); }

std::FILE* OpenFileByName(const std::string& name, const char* mode) {
    return std::fopen(name.c_str(), mode);
}

// Read at once after the failed open, before anything else can set errno.
std::string OpenFailure() { return std::strerror(errno); }
