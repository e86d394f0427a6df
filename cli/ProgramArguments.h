// The command line's arguments after the program's name, in UTF-8 on every system.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> ProgramArguments(int argc, char** argv);
