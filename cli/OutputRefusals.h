// The outputs a subcommand refuses before it reads or writes anything.
#pragma once

#include <string>

// Refuses an output that is the input itself, under whatever name or link ("-" is neither).
void RefuseOutputOntoInput(const std::string& input, const std::string& output);

// Refuses, as wrong usage, two outputs of a run that are one file under two names.
void RefuseOneFileTwice(const std::string& first, const std::string& second, const char* what);
