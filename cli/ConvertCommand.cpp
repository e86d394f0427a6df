/*
 * Defines the convert subcommand, which turns planar tiles into a PNG tile sheet or a sheet into
 * planar tiles. The kind of output comes from --to or, failing that, from OUT's lowercased ending.
 * An unknown kind, an output onto the input, a false PNG, and planar tiles asked to become planar
 * tiles are all refused before any tile is read. The tiles are then read up to MaxSheetTiles and
 * written either as a sheet or as the raw planar bytes. Bytes after the last whole tile are left
 * out, with a note on the error stream.
 */
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <memory>

#include "OffsetArgument.h"
#include "OffsetText.h"
#include "OutputFile.h"
#include "OutputRefusals.h"
#include "PackedFormat.h"
#include "SheetArgs.h"
#include "Subcommands.h"
#include "TileSource.h"

namespace {

constexpr const char* ConvertFooter =
    "IN is a PNG tile sheet when it begins as one, whatever its name, and planar tiles otherwise;\n"
    "at most 4096 tiles, refused beyond that before they are decoded. OUT's ending (.chr or .png)\n"
    "says what to write; --to says it where OUT is '-' or ends otherwise.";

// To stays empty when --to is not given, which hands the choice to OUT's ending.
struct TConvertArgs {
    std::string Input;
    std::string Output;
    std::string To;
    TSheetArgs SheetArgs;
};

// Returns the text after the last dot, lowercased, but only when that dot lies in the last path
// part: "Out.PNG" gives "png", while "dir.v2/tiles" and "tiles" give "". Both '/' and '\\' count
// as separators.
std::string LowerEnding(const std::string& name) {
    const auto dot = name.find_last_of('.');
    const auto slash = name.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ending = name.substr(dot + 1);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return ending;
}

int RunConvert(const TConvertArgs& args, TCliStreams streams) {
    const TSheetOptions sheetOptions = SheetOptionsOf(args.SheetArgs);
    // An explicit --to wins over the ending, so "-" or an odd name still works when --to is given.
    const std::string to = args.To.empty() ? LowerEnding(args.Output) : args.To;
    if (to != "chr" && to != "png")
        throw TCliError(ExitUsage,
                        "cannot tell from " + Quoted(args.Output) +
                            " what to write; give --to chr or --to png; try 'zedrin convert --help'");
    // Worked out only after the kind is known, so a bare "-" without --to has already been refused
    // as usage.
    const std::string output = GoesToStandardOutput(args.Output) ? "-" : args.Output;
    TInputFile input(args.Input, streams.In);
    RefuseOutputOntoInput(args.Input, output);
    RefuseFalsePng(input);
    // Input that is not a PNG is read as planar tiles, so a chr output would only copy it; the
    // first 8 bytes decide this.
    if (to == "chr" && !LooksLikePng(input.Peek(8)))
        throw TCliError(ExitUsage,
                        input.Title() +
                            " holds planar tiles, and so would the output: convert turns tiles into a "
                            "sheet and a sheet into tiles");
    // The text is the opening of the refusal given when the input holds more tiles than the limit.
    const TTilesRead read = ReadTiles(input, MaxSheetTiles, "convert takes at most", sheetOptions);

    if (to == "png") {
        TBytes sheet;
        try {
            sheet = WriteTileSheet(read.Tiles, sheetOptions);
        } catch (const TSheetError& error) {
            // A sheet that cannot be made is bad input (1), and nothing has been written yet.
            throw TCliError(ExitBadInput, "cannot make the sheet: " + std::string(error.what()));
        }
        WriteOutput(output, sheet.data(), sheet.size(), streams.Out);
    } else {
        WriteOutput(output, read.Tiles.data(), read.Tiles.size(), streams.Out);
    }
    // Rest counts the trailing bytes, from 1 to 15, that do not form a whole tile of 16.
    if (read.Rest != 0)
        std::fprintf(streams.Err, "zedrin: note: %s has %s after its last whole tile, left out\n",
                     input.Title().c_str(), CountedNoun(read.Rest, "byte").c_str());
    return ExitDone;
}

}  // namespace

TCommandRun DefineConvert(CLI::App& command) {
    const auto args = std::make_shared<TConvertArgs>();
    command.footer(ConvertFooter);
    command.add_option("IN", args->Input, "planar tiles or a PNG tile sheet ('-': standard input)")
        ->type_name("")
        ->required();
    command.add_option("OUT", args->Output, "the file to write ('-': standard output); not IN")
        ->type_name("")
        ->required();
    command.add_option("--to", args->To, "what to write, whatever OUT's ending")
        ->type_name("chr|png")
        ->check(CLI::IsMember({"chr", "png"}).description(""));
    AddSheetOptions(command, args->SheetArgs, true);
    return [args](TCliStreams streams) { return RunConvert(*args, streams); };
}
