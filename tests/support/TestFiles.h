// Whole files and whole streams, as the tests make their fixtures and read back what was written.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "Bytes.h"

// What a file reads as when it cannot be opened, so that a file that should be there shows as
// missing in a failure rather than as empty.
inline constexpr const char* MissingFileText = "<missing>";

// The whole file; no bytes where it cannot be opened.
TBytes ReadFile(const std::filesystem::path& path);
// The whole file as text; MissingFileText where it cannot be opened.
std::string ReadText(const std::filesystem::path& path);

// The file made anew with these contents; a fixture that cannot be written throws, naming it.
void WriteFile(const std::filesystem::path& path, const TBytes& bytes);
void WriteText(const std::filesystem::path& path, std::string_view text);

// All that a stream holds from its start, as a temporary file keeps what a program printed.
std::string StreamText(std::FILE* stream);

inline std::string AsText(const TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
inline TBytes AsBytes(std::string_view text) { return TBytes(text.begin(), text.end()); }
