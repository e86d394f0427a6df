/*
 * Defines the compress subcommand, which packs planar tiles or a PNG tile sheet into one packed
 * stream. DefineCompress registers the operand, options and flags on the CLI::App, binds them to a
 * shared TCompressArgs and returns a closure that later runs RunCompress with the parsed values.
 * RunCompress reads the tiles, refuses an input without a whole tile, packs them and, with
 * --verify, decodes the stream back before anything is written. The stream goes out as raw bytes
 * or as assembler source. A note about left-out bytes goes to the error stream, and the report
 * goes to standard error when the stream takes standard output.
 */
#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>

#include "AsmSource.h"
#include "Codec.h"
#include "OffsetText.h"
#include "OutputFile.h"
#include "OutputRefusals.h"
#include "PackedFormat.h"
#include "Report.h"
#include "SheetArgs.h"
#include "Subcommands.h"
#include "TileCountTexts.h"
#include "TileSource.h"

namespace {

constexpr const char* CompressFooter =
    "TILES is a PNG tile sheet when it begins as one, whatever its name. --verify is cheap next to\n"
    "the compression itself. --smallest prices the last tile too and lets a segment open with a\n"
    "repeat of the row before it: other bytes than the window writes for the same tiles, which they\n"
    "decode to. --asm writes the stream as .byte lines of 16 bytes for ca65 or asm6.\n"
    "\n"
    "Up to 15 bytes after the last whole tile are left out, with a note; an input of no whole tile\n"
    "is refused. The report gives the stream's length and its number of segments. It goes to\n"
    "standard output, or to standard error when the stream does.";

// Filled by CLI11 while the command line is parsed; Smallest picks TPacking::Smallest over
// TPacking::Default.
struct TCompressArgs {
    std::string Tiles;
    std::string Output;
    TSheetArgs SheetArgs;
    bool Quiet = false;
    bool Verify = false;
    bool Smallest = false;
    bool Asm = false;
};

int RunCompress(const TCompressArgs& args, TCliStreams streams) {
    const TSheetOptions sheetOptions = SheetOptionsOf(args.SheetArgs);
    // Folding every name of standard output into "-" lets the single comparison at the report
    // decide where the report goes.
    const std::string output = GoesToStandardOutput(args.Output) ? "-" : args.Output;
    TInputFile input(args.Tiles, streams.In);
    // Checked before any tile is read, so a run that would write over its own input stops before
    // doing any work.
    RefuseOutputOntoInput(args.Tiles, output);
    // The tile count of a stream has 8 bits.
    const TTilesRead read =
        ReadTiles(input, PackedFormat::MaxTiles, "a packed stream carries at most", sheetOptions);
    try {
        // Tiles holds bytes, so this is every byte read: 20 bytes give 16 in Tiles and 4 in Rest
        // and pass, while 10 bytes give 0 and 10 and are refused.
        CheckSomeWholeTile(read.Tiles.size() + read.Rest, input.Title());
    } catch (const TNoWholeTileError& refusal) {
        // Keeps the refusal's own text but ends the command with the bad-input status, 1.
        throw TCliError(ExitBadInput, refusal.what());
    }
    // 48 bytes of tiles give 3; ReadTiles was capped at MaxTiles, so the count fits the stream's
    // 8-bit field.
    const auto tileCount = static_cast<std::uint32_t>(read.Tiles.size() / PackedFormat::TileBytes);
    const TPacked packed = PackAlone(read.Tiles, args.Smallest ? TPacking::Smallest : TPacking::Default);

    // The check runs before WriteOutput, so a stream that does not decode back leaves the output
    // file as it was.
    if (args.Verify && !StreamGivesBack(packed.Stream, read.Tiles))
        throw TCliError(ExitBadInput, "the stream made of " + input.Title() +
                                          " does not decode to its tiles; nothing was written");
    if (args.Asm) {
        const std::string source = AsmSource(packed.Stream, tileCount);
        WriteOutput(output, reinterpret_cast<const std::uint8_t*>(source.data()), source.size(), streams.Out);
    } else {
        WriteOutput(output, packed.Stream.data(), packed.Stream.size(), streams.Out);
    }

    if (read.Rest != 0)
        std::fprintf(streams.Err, "zedrin: note: %s\n", LeftOutText(input.Title(), read.Rest).c_str());
    if (!args.Quiet) {
        // Data and report never share standard output.
        std::FILE* reportStream = output == "-" ? streams.Err : streams.Out;
        std::fprintf(reportStream, "%s\n",
                     CompressReport(packed.Stream.size(), tileCount, packed.Segments, args.Verify).c_str());
    }
    return ExitDone;
}

}  // namespace

// The arguments live in a shared_ptr so that CLI11 can write into them during parsing and the
// returned closure can still read them after this function has returned.
TCommandRun DefineCompress(CLI::App& command) {
    const auto args = std::make_shared<TCompressArgs>();
    command.footer(CompressFooter);
    command
        .add_option("TILES", args->Tiles,
                    "planar tiles, 16 bytes a tile, at most 255 (4080 bytes), or a PNG tile sheet; '-': "
                    "standard input")
        ->type_name("")
        ->required();
    command
        .add_option("-o,--output", args->Output, "the file for the stream ('-': standard output); not TILES")
        ->type_name("OUT")
        ->required();
    AddSheetOptions(command, args->SheetArgs, false);
    command.add_flag("-q,--quiet", args->Quiet, "print no report");
    command.add_flag("--verify", args->Verify,
                     "check that the stream decodes to the tiles before writing it");
    command.add_flag("--smallest", args->Smallest, "the shortest stream the format allows");
    command.add_flag("--asm", args->Asm, "write the stream as assembler source");
    return [args](TCliStreams streams) { return RunCompress(*args, streams); };
}
