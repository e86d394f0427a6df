/*
 * Declares the sheet options on a command and turns their parsed values into TSheetOptions. A
 * palette that does not parse is refused as a usage error.
 */
#include "SheetArgs.h"

#include <CLI/CLI.hpp>
#include <string>

#include "ExitStatus.h"

void AddSheetOptions(CLI::App& command, TSheetArgs& args, bool writesSheets) {
    // --columns is added only for commands that write sheets; the others still get --palette and
    // --layout.
    if (writesSheets)
        command
            .add_option("--columns", args.Columns,
                        "tiles a row of the sheet, 1 to " + std::to_string(MaxSheetColumns) + " (default 16)")
            ->type_name("N")
            ->check(CLI::Range(1u, MaxSheetColumns).description(""));
    command
        .add_option("--palette", args.Palette,
                    "the four colours 0-3 as RRGGBB,RRGGBB,RRGGBB,RRGGBB (default greys, black to white)")
        ->type_name("COLOURS");
    command.add_option("--layout", args.Layout, "8x16: tile pairs one above the other, as tall sprites")
        ->type_name("8x8|8x16")
        ->check(CLI::IsMember({"8x8", "8x16"}).description(""));
}

TSheetOptions SheetOptionsOf(const TSheetArgs& args) {
    TSheetOptions options;
    options.Columns = args.Columns;
    options.Layout8x16 = args.Layout == "8x16";
    // LayoutGiven tells an explicit --layout 8x8 from no --layout at all, which Layout8x16 alone
    // cannot.
    options.LayoutGiven = !args.Layout.empty();
    if (args.Palette && !TryParsePalette(*args.Palette, options.Palette))
        throw TCliError(ExitUsage, InvalidPaletteText(*args.Palette));
    return options;
}
