#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "InputFile.h"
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

// "none", "2", "1 and 3", "0, 1 and 3".
std::string ColorsText(std::uint8_t colorSet) {
    std::vector<std::string> names;
    for (int c = 0; c < 4; ++c)
        if (colorSet & (1u << c)) names.push_back(std::to_string(c));
    if (names.empty()) return "none";
    std::string text = names[0];
    for (std::size_t i = 1; i < names.size(); ++i)
        text += (i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

std::string SegmentText(const TRuleBreak& broken) {
    return broken.FirstTile == broken.Tile ? "the segment of tile " + std::to_string(broken.Tile)
                                           : "the segment of tiles " + std::to_string(broken.FirstTile) +
                                                 "-" + std::to_string(broken.Tile);
}

// Why the scan passes over the stream, in the words of someone who knows the format.
std::string Reason(const TStreamInfo& info, std::uint32_t minTiles) {
    const TRuleBreak& broken = info.Facts.Break;
    switch (broken.Rule) {
        case 0:
            return "";
        case 1:
            return "it holds " + Plural(info.Facts.Tiles, "tile") + ", fewer than the " +
                   std::to_string(minTiles) + " that the scan asks for (--min-tiles)";
        case 2:
            return "tile 0 keeps the tables in force instead of opening with a table header";
        case 3:
            return "its first row repeats the row before the stream, which depends on what ran before it";
        case 4:
            return "in " + SegmentText(broken) + ", the header names " + ColorsText(broken.Declared) +
                   " as the colours that follow colour " + std::to_string(broken.Color) +
                   ", but in its rows colour " + std::to_string(broken.Color) + " is followed by " +
                   ColorsText(broken.Occurring);
        case 5:
            return "in " + SegmentText(broken) + ", colour " + std::to_string(broken.Color) +
                   " has three successors and puts " + std::to_string(broken.Slot0Color) +
                   " in slot 0, but " + std::to_string(broken.OtherColor) + " follows it more often (" +
                   std::to_string(broken.OtherCount) + " times against " + std::to_string(broken.Slot0Count) +
                   ")";
        case 6:
            return "row " + std::to_string(broken.Row) + " of tile " + std::to_string(broken.Tile) +
                   " is coded in full, yet it equals the row before it";
        case 7:
            return "the padding bits after its last tile are not all 0";
        default:
            return "it runs " + Plural(info.BytesPastEnd, "byte") + " past the end of the file";
    }
}

TStreamInfo Inspect(std::int32_t offset, std::span<const std::uint8_t> data, std::uint32_t minTiles) {
    const TInspectedStream stream = InspectStream(data, minTiles);
    const TStreamFacts& facts = stream.Facts;
    const std::size_t window = std::min<std::size_t>(data.size(), PackedFormat::ReadWindowBytes);
    const std::uint32_t pastEnd =
        facts.Length > window ? facts.Length - static_cast<std::uint32_t>(window) : 0;
    return {offset, facts, pastEnd, stream.Exact};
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
                     Reason(info, minTiles).c_str());
}

void PrintJson(const TStreamInfo& info, std::uint32_t minTiles, std::FILE* out) {
    const nlohmann::ordered_json object = {
        {"offset", info.Offset},       {"tiles", info.Facts.Tiles},     {"segments", info.Facts.Segments},
        {"length", info.Facts.Length}, {"span", info.Facts.Consumed},   {"past_end", info.BytesPastEnd != 0},
        {"exact", info.Exact},         {"rule", info.Facts.Break.Rule}, {"reason", Reason(info, minTiles)},
    };
    PrintLine(out, object.dump());
}

int RunInfo(TInfoArgs& args, TCliStreams streams) {
    const std::vector<TOffsetArgument> offsets = ParseOffsetArguments(args.Offsets);
    const bool batch = offsets.size() > 1;

    // Enough of the image for the read window of the last offset; a stream never reaches further.
    std::int32_t last = 0;
    for (const TOffsetArgument& offset : offsets) last = std::max(last, offset.Offset.value_or(0));
    TInputFile input(args.Image, streams.In);
    // An offset beyond what was read lies beyond the end of the image, which is then all read.
    const TBytes image = input.Read(static_cast<std::uint64_t>(last) + PackedFormat::ReadWindowBytes);

    int status = ExitDone;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        try {
            if (!offsets[i].Offset) throw TCliError(ExitBadInput, offsets[i].Fault);
            const auto offset = static_cast<std::uint64_t>(*offsets[i].Offset);
            if (offset >= image.size())
                throw TCliError(ExitBadInput, "offset " + offsets[i].Text + " lies outside " + input.Title() +
                                                  " (" + Plural(image.size(), "byte") + ")");
            const TStreamInfo info = Inspect(
                *offsets[i].Offset, std::span<const std::uint8_t>(image).subspan(offset), args.MinTiles);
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
                    "the fewest tiles that rule 1 takes, as zedrin scan --min-tiles (default 4)")
        ->type_name("N")
        ->check(CLI::Range(1u, PackedFormat::MaxTiles));
    command.add_flag("--json", args->Json, "print JSON, one object a line");
    return [args](TCliStreams streams) { return RunInfo(*args, streams); };
}
