// The options of a tile sheet, as every subcommand that reads or writes one takes them.
#pragma once

#include <optional>
#include <string>

#include "PngSheet.h"

namespace CLI {
class App;
}

struct TSheetArgs {
    unsigned Columns = 16;
    std::optional<std::string> Palette;  // none: the default greys
    std::string Layout;                  // empty: none asked for, so a sheet read follows its own
};

// --palette and --layout; --columns too where the subcommand writes sheets.
void AddSheetOptions(CLI::App& command, TSheetArgs& args, bool writesSheets);

// Throws TCliError (2) for a palette that is no list of four colours.
TSheetOptions SheetOptionsOf(const TSheetArgs& args);
