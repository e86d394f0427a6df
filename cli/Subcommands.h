// The table of zedrin's subcommands and the form each subcommand's file follows.
//
// A subcommand's file defines one Define function. It declares the subcommand's operands and
// options on command, bound to a state of the file's own, and returns what runs the subcommand
// once the whole command line has been parsed into that state. Errors are thrown as TCliError.
#pragma once

#include <functional>
#include <span>

#include "CommandStreams.h"
#include "ExitStatus.h"

namespace CLI {
class App;
class Validator;
}  // namespace CLI

using TCommandRun = std::function<int(TCliStreams streams)>;

struct TSubcommand {
    const char* Name;
    const char* Summary;  // one line, for zedrin --help
    TCommandRun (*Define)(CLI::App& command);
};

// The check of an option whose value may not be empty ("--room ''"): refused as usage, as any value
// it cannot take, rather than read as the option not given.
CLI::Validator NonEmptyValue();

// In the order zedrin --help lists them.
std::span<const TSubcommand> Subcommands();

TCommandRun DefineDecompress(CLI::App& command);
TCommandRun DefineCompress(CLI::App& command);
TCommandRun DefineConvert(CLI::App& command);
TCommandRun DefineInsert(CLI::App& command);
TCommandRun DefineInfo(CLI::App& command);
TCommandRun DefineScan(CLI::App& command);
TCommandRun DefineDiff(CLI::App& command);
TCommandRun DefinePatch(CLI::App& command);
