// zedrin, the command line: runs one subcommand and returns the process's exit status.
#pragma once

#include <string>
#include <vector>

#include "CommandStreams.h"

// args: everything after the program's name. Whatever the subcommand printed on streams.Out is
// flushed before it returns, and standard output that could not take it ends the run with status 3.
int RunZedrin(const std::vector<std::string>& args, TCliStreams streams);
