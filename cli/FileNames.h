// Files by the names that the user gives, which the program holds in UTF-8 on every system. Windows
// opens a UTF-8 name only through its wide API, and std::filesystem would read the bytes in the
// ANSI code page, so every name goes through here on its way to the system.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

std::filesystem::path PathOf(const std::string& name);
// The name of a path as the program holds it: UTF-8.
std::string NameOf(const std::filesystem::path& path);
// As std::fopen; null with errno set when the file cannot be opened.
std::FILE* OpenFileByName(const std::string& name, const char* mode);
// Why the last OpenFileByName of this thread failed, in words: the system's reason, or that
// another program holds the file open, where Windows says only that access is denied.
std::string OpenFailure();

inline constexpr const char* HeldOpenReason = "another program has it open";
