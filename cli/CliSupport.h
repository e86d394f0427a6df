// What every zedrin subcommand shares: exit statuses, the error that ends a command, the files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "Codec.h"
#include "FileNames.h"
#include "OffsetText.h"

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
    std::FILE* In = stdin;  // what "-" reads
};

std::string Quoted(const std::string& name);

// An OFFSET of the command line, as the window reads it; an offset that is no number, or that the
// reading makes negative, is bad input (1).
std::int32_t ParseOffsetArgument(const std::string& text);

// One OFFSET of several -s: the offset, or why it cannot be read.
struct TOffsetArgument {
    std::string Text;
    std::optional<std::int32_t> Offset;
    std::string Fault;
};

// The -s of a command that takes several, "$0" when none is given. In a batch a bad offset is
// reported in its turn and the others go on; a lone one that cannot be read ends the command at
// once, before any file is opened.
std::vector<TOffsetArgument> ParseOffsetArguments(const std::vector<std::string>& texts);

// Whether output stands for standard output: "-", or a name of the very file that standard output
// is. Data for it go to the stream already open, and the report to standard error.
bool GoesToStandardOutput(const std::string& output);

// Refuses an output that is the input itself, under whatever name or link ("-" is neither).
void RefuseOutputOntoInput(const std::string& input, const std::string& output);

// Writes data to output ("-" is standard output). A regular file is written beside its final
// name and moved over it only when whole, so a failed write never leaves the user a cut file.
void WriteOutput(const std::string& output, const std::uint8_t* data, std::size_t size, std::FILE* stdOut);

// One output of a run: where it goes, as WriteOutput takes it, and its whole content.
struct TOutputData {
    std::string Output;
    std::span<const std::uint8_t> Data;
};

// Writes every output as WriteOutput does, but each file's new content whole beside it before any
// of them replaces its file, so that a failure of one leaves every file as it was. Standard output
// is written last.
void WriteOutputs(const std::vector<TOutputData>& outputs, std::FILE* stdOut);

// Refuses, as wrong usage, two outputs of a run that are one file under two names.
void RefuseOneFileTwice(const std::string& first, const std::string& second, const char* what);

class TReplaceError;
// The error that ends a command whose output could not replace target, in the words of both.
TCliError ReplaceFailure(const std::string& target, const TReplaceError& error);

void PrintLine(std::FILE* stream, const std::string& text);
