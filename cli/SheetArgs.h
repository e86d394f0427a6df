// The options of a tile sheet, as every subcommand that reads or writes one takes them.
#pragma once

#include <string>

#include "PngSheet.h"

namespace CLI {
class App;
}

struct TSheetArgs {
    unsigned Columns = 16;
    std::string Palette;
    std::string Layout = "8x8";
};

// --palette and --layout; --columns too where the subcommand writes sheets.
void AddSheetOptions(CLI::App& command, TSheetArgs& args, bool writesSheets);

// Throws TCliError (2) for a palette that is no list of four colours.
TSheetOptions SheetOptionsOf(const TSheetArgs& args);
