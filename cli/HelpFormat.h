// How zedrin's help texts look: within a terminal of 80 columns, in zedrin's own words.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace CLI {
class App;
class FormatterBase;
}  // namespace CLI

// The widest line any help text of zedrin has, and the column an option's description starts at.
constexpr std::size_t HelpWidth = 80;
constexpr std::size_t HelpColumn = 26;

// The formatter every command's help is made with (a subcommand takes its parent's).
std::shared_ptr<CLI::FormatterBase> MakeHelpFormatter();
