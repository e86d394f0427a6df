// zedrin, the command line: runs one subcommand and returns the process's exit status.
#pragma once

#include <string>
#include <vector>

#include "CliSupport.h"

// args: everything after the program's name.
int RunZedrin(const std::vector<std::string>& args, TCliStreams streams);

// The subcommands; each gets the arguments after its name.
int RunDecompress(const std::vector<std::string>& args, TCliStreams streams);
int RunCompress(const std::vector<std::string>& args, TCliStreams streams);
