/*
 * Defines the info subcommand, which inspects the stream at each offset the user names and prints
 * what it finds. DefineInfo registers the options into a shared TInfoArgs and returns a closure.
 * When that closure runs, RunInfo parses the offsets and reads every offset's read window from
 * IMAGE in one pass. It then hands each window to Inspect and prints the result with PrintText or
 * PrintJson. The --min-tiles value reaches both InspectStream and BreakReason, so the facts and
 * the broken rule's message judge rule 1 by the same count.
 */
#include <CLI/CLI.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "BreakReason.h"
#include "Codec.h"
#include "InputFile.h"
#include "OffsetArguments.h"
#include "OffsetText.h"
#include "PackedFormat.h"
#include "Report.h"
#include "StreamRules.h"
#include "StreamScanner.h"
#include "StreamsArgs.h"
#include "Subcommands.h"

namespace {

// The help footer, its lines broken by hand; the JSON keys it names are the ones PrintJson writes,
// so the two change together.
constexpr const char* InfoFooter =
    "Decodes each stream without writing anything and tells what it holds: tiles, segments (table\n"
    "headers), its exact length in bytes, the span of whole byte pairs that the window's report\n"
    "gives, whether it runs past the end of IMAGE, and whether zedrin compress of its tiles gives\n"
    "back exactly its bytes. It also says which of the rules that zedrin scan applies the stream\n"
    "breaks, if any, so that a stream the scan passed over can be told from chance bytes.\n"
    "\n"
    "--json prints one object a line for each offset, with the numbers offset, tiles, segments,\n"
    "length and span, the booleans past_end and exact, rule (0 when every rule holds) and reason.";

// Kept in one constant so that the option CLI11 registers and the option BreakReason's message
// names are spelled the same.
constexpr const char* MinTilesOption = "--min-tiles";

// Filled by CLI11 while the command line is parsed, and read only afterwards by RunInfo through
// the closure that shares it.
struct TInfoArgs {
    TStreamsArgs Streams;
    std::uint32_t MinTiles = DefaultMinTiles;
    bool Json = false;
};

// What Inspect found for one offset; BytesPastEnd is 0 when the stream ends within its window.
struct TStreamInfo {
    std::int32_t Offset;
    TStreamFacts Facts;
    std::uint32_t BytesPastEnd;
    bool Exact;
};

// Decodes the window twice: InspectStream gives the facts and whether compressing its tiles gives
// back its bytes, and DecodeAlone gives how far the stream runs past the window's end.
TStreamInfo Inspect(std::int32_t offset, std::span<const std::uint8_t> data, std::uint32_t minTiles) {
    const TInspectedStream stream = InspectStream(data, minTiles);
    return {offset, stream.Facts, DecodeAlone(data).PastEnd, stream.Exact};
}

void PrintText(const TStreamInfo& info, const TInputFile& input, std::uint32_t minTiles, std::FILE* out) {
    const TStreamFacts& facts = info.Facts;
    // The separator is a newline and 13 spaces, the width of "  report     ", so a report of
    // several lines stays under the value column.
    const std::string report = DecompressReport(info.Offset, facts.Consumed, "\n             ");
    std::fprintf(out, "Stream at %s of %s\n", OffsetHex(static_cast<std::uint32_t>(info.Offset)).c_str(),
                 input.Title().c_str());
    std::fprintf(out, "  tiles      %u\n", facts.Tiles);
    std::fprintf(out, "  segments   %u\n", facts.Segments);
    std::fprintf(out, "  length     %s\n", CountedNoun(facts.Length, "byte").c_str());
    std::fprintf(out, "  report     %s\n", report.c_str());
    // The std::string built by + lives until the end of the whole fprintf call, so its c_str() is
    // still valid while fprintf reads it.
    std::fprintf(
        out, "  past end   %s\n",
        info.BytesPastEnd == 0 ? "no" : ("yes, by " + CountedNoun(info.BytesPastEnd, "byte")).c_str());
    std::fprintf(out, "  exact      %s\n",
                 info.Exact ? "yes: zedrin compress of its tiles gives back its bytes"
                            : "no: zedrin compress of its tiles gives other bytes");
    // Rule 0 stands for no broken rule, which is also the JSON's "rule" value then.
    if (facts.Break.Rule == 0)
        std::fprintf(out, "  rules      keeps every rule; zedrin scan lists it\n");
    else
        std::fprintf(out, "  rules      breaks rule %u: %s\n", facts.Break.Rule,
                     BreakReason(info.Facts, info.BytesPastEnd, minTiles, MinTilesOption).c_str());
}

// ordered_json keeps the keys in the order written here rather than sorting them.
void PrintJson(const TStreamInfo& info, std::uint32_t minTiles, std::FILE* out) {
    const nlohmann::ordered_json object = {
        {"offset", info.Offset},
        {"tiles", info.Facts.Tiles},
        {"segments", info.Facts.Segments},
        {"length", info.Facts.Length},
        {"span", info.Facts.Consumed},
        {"past_end", info.BytesPastEnd != 0},
        {"exact", info.Exact},
        {"rule", info.Facts.Break.Rule},
        {"reason", BreakReason(info.Facts, info.BytesPastEnd, minTiles, MinTilesOption)},
    };
    // dump() with no indent gives the object on a single line, as --json promises.
    PrintLine(out, object.dump());
}

int RunInfo(TInfoArgs& args, TCliStreams streams) {
    const std::vector<TOffsetArgument> offsets = ParseOffsetArguments(args.Streams.Offsets);
    TInputFile input(args.Streams.Image, streams.In);
    // Only the read window of each offset is kept: a stream never reaches further.
    const std::map<std::int32_t, TBytes> windows = ReadOffsetWindows(input, offsets);
    return RunEachOffset(offsets, windows, input, streams.Err,
                         [&](std::int32_t offset, const TBytes& window) {
                             const TStreamInfo info = Inspect(offset, window, args.MinTiles);
                             if (args.Json)
                                 PrintJson(info, args.MinTiles, streams.Out);
                             else
                                 PrintText(info, input, args.MinTiles, streams.Out);
                         });
}

}  // namespace

// The shared_ptr keeps the arguments alive after DefineInfo returns, since the returned closure
// runs only once parsing is done.
TCommandRun DefineInfo(CLI::App& command) {
    const auto args = std::make_shared<TInfoArgs>();
    command.footer(InfoFooter);
    AddStreamsArgs(command, args->Streams);
    // CLI::Range refuses a count outside 1 to MaxTiles at parse time, before RunInfo reads
    // anything.
    command
        .add_option(MinTilesOption, args->MinTiles,
                    "the fewest tiles that rule 1 takes, 1 to " + std::to_string(PackedFormat::MaxTiles) +
                        ", as zedrin scan --min-tiles (default 4)")
        ->type_name("N")
        ->check(CLI::Range(1u, PackedFormat::MaxTiles));
    command.add_flag("--json", args->Json, "print JSON, one object a line");
    return [args](TCliStreams streams) { return RunInfo(*args, streams); };
}
