// Writing a subcommand's outputs: standard output, or a user's file replaced only once its new
// content is whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "ExitStatus.h"

// Whether output stands for standard output: "-", or a name of the very file that standard output
// is. Data for it go to the stream already open, and the report to standard error.
bool GoesToStandardOutput(const std::string& output);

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

class TReplaceError;
// The error that ends a command whose output could not replace target, in the words of both.
TCliError ReplaceFailure(const std::string& target, const TReplaceError& error);
