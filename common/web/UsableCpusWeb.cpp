// A module in a web page runs on the thread that called it: the page starts workers, each with a
// module of its own, to use more processors.
#include "UsableCpus.h"

unsigned UsableCpus() { return 1; }
