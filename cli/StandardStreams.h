// The standard streams as the program finds them at start.
#pragma once

#include <cstdio>

// Called first thing in main. A standard descriptor that is closed at start would be the first one
// the next open takes, so an output file would receive the report or the errors: each closed one
// is taken by the null device, opened so that the program's own reads or writes on it fail. A
// reader that goes away makes a write fail with EPIPE instead of killing the program unannounced.
// Where standard output or error is a console, its text is shown as the console's characters
// rather than its bytes.
void GuardStandardStreams();

// Called last thing in main, after standard output is closed and once nothing more is written to
// standard error: the console then shows all of their text.
void FinishStandardStreams();

// Makes stream, standard input or output, pass bytes as they are, where the system would
// otherwise translate line ends.
void UseBinaryMode(std::FILE* stream);

// Whether stream is a terminal that a person watches, rather than a file or a pipe.
bool IsTerminal(std::FILE* stream);
