#include <cstdio>

#include "Zedrin.h"

int main(int argc, char** argv) { return RunZedrin({argv + 1, argv + argc}, {stdout, stderr}); }
