// What every zedrin subcommand shares: exit statuses, the error that ends a command, the files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "TCODEC.h"

enum TExitStatus : int {
    ExitDone = 0,
    ExitBadInput = 1,  // an offset or data that cannot be taken
    ExitUsage = 2,
    ExitFileError = 3,  // a file that cannot be opened, created, read or written
};

// Ends a subcommand; its text is printed after "zedrin: " on standard error.
class TCliError : public std::runtime_error {
public:
    TCliError(TExitStatus status, const std::string& message) : std::runtime_error(message), Status(status) {}
    TExitStatus Status;
};

// Where a subcommand prints: out for the data or the report, err for errors, notes and warnings.
struct TCliStreams {
    std::FILE* Out;
    std::FILE* Err;
};

std::string Quoted(const std::filesystem::path& path);

// Reads up to maxBytes from offset on; fails when the file cannot be opened or read.
TBytes ReadFileBytes(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t maxBytes);
std::uint64_t FileSizeOf(const std::filesystem::path& path);

// Refuses an output that is the input itself, under whatever name or link.
void RefuseOutputOntoInput(const std::filesystem::path& input, const std::filesystem::path& output);

// Writes data to output ("-" is standard output). A regular file is written beside its final
// name and moved over it only when whole, so a failed write never leaves the user a cut file.
void WriteOutput(const std::string& output, const std::uint8_t* data, std::size_t size, std::FILE* stdOut);

void PrintLine(std::FILE* stream, const std::string& text);
