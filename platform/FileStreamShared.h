// What the two systems' file streams share: the full path that errors name, and the errors' texts.
#pragma once

#include <filesystem>
#include <string>

#include "PlatformError.h"

namespace FileStreamShared {

inline std::string FullPathOf(const std::string& fileName) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(
        std::filesystem::path(std::u8string(fileName.begin(), fileName.end())), error);
    if (error) return fileName;
    const std::u8string text = full.lexically_normal().u8string();
    return std::string(text.begin(), text.end());
}

[[noreturn]] inline void RaiseOpenError(const std::string& path, const std::string& reason) {
    throw TPlatformError("Cannot open the file \"" + path + "\": " + reason);
}

[[noreturn]] inline void RaiseCreateError(const std::string& path, const std::string& reason) {
    throw TPlatformError("Cannot create the file \"" + path + "\": " + reason);
}

inline constexpr const char* InUseReason = "the file is in use";

}  // namespace FileStreamShared
