// zedrin's bash completion, made from the very definitions its command line is parsed with.
#pragma once

#include <string>

namespace CLI {
class App;
}  // namespace CLI

// A bash script that completes app's commands, each command's options, the words an option's value
// may be, and file names where a file goes.
std::string BashCompletion(const CLI::App& app);
