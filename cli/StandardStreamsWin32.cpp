#include "StandardStreams.h"

// Windows hands a closed standard handle no descriptor number that a later open could take, and
// has no SIGPIPE: a write to a closed pipe fails on its own.
void GuardStandardStreams() {}
