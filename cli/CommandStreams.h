// The streams a subcommand prints on, and its printing of a line.
#pragma once

#include <cstdio>
#include <string>

// Where a subcommand prints: out for the data or the report, err for errors, notes and warnings.
struct TCliStreams {
    std::FILE* Out;
    std::FILE* Err;
    std::FILE* In = stdin;  // what "-" reads
};

void PrintLine(std::FILE* stream, const std::string& text);
