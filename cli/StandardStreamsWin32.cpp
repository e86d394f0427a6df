#include <fcntl.h>
#include <io.h>

#include "StandardStreams.h"

// Windows hands a closed standard handle no descriptor number that a later open could take, and
// has no SIGPIPE: a write to a closed pipe fails on its own. Every stream passes bytes as they
// are, so that tiles, streams and reports are the same bytes as on any other system.
void GuardStandardStreams() {
    UseBinaryMode(stdin);
    UseBinaryMode(stdout);
    UseBinaryMode(stderr);
}

void UseBinaryMode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }
