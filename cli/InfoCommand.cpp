#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "BreakReason.h"
#include "InputFile.h"
#include "OffsetErrors.h"
#include "OffsetText.h"
#include "PackedFormat.h"
#include "Report.h"
#include "StreamRules.h"
#include "StreamScanner.h"
#include "Subcommands.h"

namespace {

constexpr const char* InfoFooter =
    "Decodes each stream without writing anything and tells what it holds: tiles, segments (table\n"
    "headers), its exact length in bytes, the span of whole byte pairs that the window's report\n"
    "gives, whether it runs past the end of IMAGE, and whether zedrin compress of its tiles gives\n"
    "back exactly its bytes. It also says which of the rules that zedrin scan applies the stream\n"
    "breaks, if any, so that a stream the scan passed over can be told from chance bytes.\n"
    "\n"
    "--json prints one object a line for each offset, with the numbers offset, tiles, segments,\n"
    "length and span, the booleans past_end and exact, rule (0 when every rule holds) and reason.";

struct TInfoArgs {
    std::string Image;
    std::vector<std::string> Offsets;
    std::uint32_t MinTiles = DefaultMinTiles;
    bool Json = false;
};

struct TStreamInfo {
    std::int32_t Offset;
    TStreamFacts Facts;
    std::uint32_t BytesPastEnd;
    bool Exact;
};

TStreamInfo Inspect(std::int32_t offset, std::span<const std::uint8_t> data, std::uint32_t minTiles) {
    const TInspectedStream stream = InspectStream(data, minTiles);
    return {offset, stream.Facts, DecodeFresh(data).PastEnd, stream.Exact};
}

void PrintText(const TStreamInfo& info, const TInputFile& input, std::uint32_t minTiles, std::FILE* out) {
    const TStreamFacts& facts = info.Facts;
    std::string report = DecompressReport(info.Offset, facts.Consumed);
    report.replace(report.find("\r\n"), 2, "\n             ");
    std::fprintf(out, "Stream at %s of %s\n", Hex(static_cast<std::uint32_t>(info.Offset)).c_str(),
                 input.Title().c_str());
    std::fprintf(out, "  tiles      %u\n", facts.Tiles);
    std::fprintf(out, "  segments   %u\n", facts.Segments);
    std::fprintf(out, "  length     %s\n", Plural(facts.Length, "byte").c_str());
    std::fprintf(out, "  report     %s\n", report.c_str());
    std::fprintf(out, "  past end   %s\n",
                 info.BytesPastEnd == 0 ? "no" : ("yes, by " + Plural(info.BytesPastEnd, "byte")).c_str());
    std::fprintf(out, "  exact      %s\n",
                 info.Exact ? "yes: zedrin compress of its tiles gives back its bytes"
                            : "no: zedrin compress of its tiles gives other bytes");
    if (facts.Break.Rule == 0)
        std::fprintf(out, "  rules      keeps every rule; zedrin scan lists it\n");
    else
        std::fprintf(out, "  rules      breaks rule %u: %s\n", facts.Break.Rule,
                     BreakReason(info.Facts, info.BytesPastEnd, minTiles).c_str());
}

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
        {"reason", BreakReason(info.Facts, info.BytesPastEnd, minTiles)},
    };
    PrintLine(out, object.dump());
}

int RunInfo(TInfoArgs& args, TCliStreams streams) {
    const std::vector<TOffsetArgument> offsets = ParseOffsetArguments(args.Offsets);
    const bool batch = offsets.size() > 1;

    std::set<std::int32_t> valid;
    for (const TOffsetArgument& offset : offsets)
        if (offset.Offset) valid.insert(*offset.Offset);
    TInputFile input(args.Image, streams.In);
    // Only the read window of each offset is kept: a stream never reaches further.
    const std::map<std::int32_t, TBytes> windows = ReadWindows(input, valid);
    const std::uint64_t inputSize = input.Size().value_or(input.Position());

    int status = ExitDone;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        try {
            if (!offsets[i].Offset) throw TCliError(ExitBadInput, offsets[i].Fault);
            const auto window = windows.find(*offsets[i].Offset);
            if (window == windows.end())
                throw TCliError(ExitBadInput, OffsetOutsideText(offsets[i].Text, input.Title(), inputSize));
            const TStreamInfo info = Inspect(*offsets[i].Offset, window->second, args.MinTiles);
            if (args.Json)
                PrintJson(info, args.MinTiles, streams.Out);
            else
                PrintText(info, input, args.MinTiles, streams.Out);
        } catch (const TCliError& error) {
            if (!batch) throw;
            std::fprintf(streams.Err, "zedrin: %s\n", error.what());
            status = std::max<int>(status, error.Status);
        }
    }
    return status;
}

}  // namespace

TCommandRun DefineInfo(CLI::App& command) {
    const auto args = std::make_shared<TInfoArgs>();
    command.footer(InfoFooter);
    command.add_option("IMAGE", args->Image, "the file that holds the streams ('-': standard input)")
        ->type_name("")
        ->required();
    command
        .add_option("-s,--offset", args->Offsets,
                    "where a stream begins: decimal, or hexadecimal after $, x or 0x (default $0); "
                    "give it again for more streams")
        ->type_name("OFFSET")
        ->allow_extra_args(false);
    command
        .add_option("--min-tiles", args->MinTiles,
                    "the fewest tiles that rule 1 takes, 1 to " + std::to_string(PackedFormat::MaxTiles) +
                        ", as zedrin scan --min-tiles (default 4)")
        ->type_name("N")
        ->check(CLI::Range(1u, PackedFormat::MaxTiles));
    command.add_flag("--json", args->Json, "print JSON, one object a line");
    return [args](TCliStreams streams) { return RunInfo(*args, streams); };
}
