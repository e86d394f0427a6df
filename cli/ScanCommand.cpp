/*
 * Defines the scan subcommand. It reads an image into memory under a cap and searches the offsets
 * between --from and --to for packed streams through ScanImage. It prints the result as aligned
 * text lines or as one JSON array, followed by a summary line. With --extract it builds every tile
 * file, and optionally a PNG sheet, in memory first. It refuses the whole set if any file would
 * land on the image or, without --force, on an existing path, and writes the files only after the
 * list and summary are printed. Progress goes to standard error only for large images on a
 * terminal.
 */
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "ChanceTable.h"
#include "FileNames.h"
#include "InputFile.h"
#include "OffsetArgument.h"
#include "OffsetArguments.h"
#include "OffsetErrors.h"
#include "OffsetText.h"
#include "OutputFile.h"
#include "OutputRefusals.h"
#include "PackedFormat.h"
#include "Report.h"
#include "SheetArgs.h"
#include "StandardStreams.h"
#include "StreamScanner.h"
#include "Subcommands.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* ScanFooter =
    "Tries every offset of IMAGE from OFFSET --from up to --to (the whole image by default) and\n"
    "lists those where a packed stream begins as a coder writes one: a stream of at least N tiles\n"
    "(--min-tiles, default 4) that opens with a table header and a coded row, whose headers name\n"
    "exactly the colours that follow each colour, with the most frequent of three in slot 0, that\n"
    "never codes a row equal to the row before it within a segment, pads with 0 bits and ends\n"
    "within IMAGE. A candidate that lies wholly within a stream already listed, one that is exact\n"
    "or that it is not and that holds many tiles more than it, is left out unless --all; any other\n"
    "that begins inside a listed stream is listed, its line saying that the two overlap.\n"
    "Each line gives the offset, tiles, exact length, segments, 'exact' when zedrin compress of\n"
    "its tiles gives back its very bytes ('differs' otherwise), and how often random bytes give a\n"
    "candidate of at least as many tiles (exact ones, where it is exact). The list holds candidates:\n"
    "a short one may be chance bytes; zedrin info -s OFFSET tells why an offset is passed over.\n"
    "\n"
    "--extract DIR writes each stream's tiles as DIR/<offset>.chr (and with --png a tile sheet\n"
    "DIR/<offset>.png); a file already there is left alone and nothing is written, unless --force.";

// What scan reads into memory at most; images of the consoles concerned are a few MiB.
constexpr std::uint64_t MaxScanBytes = std::uint64_t{512} << 20;

// Below this the scan ends before a person would look at its progress.
constexpr std::uint64_t ProgressBytes = 1 << 20;

// CLI11 fills these through DefineScan's options. From, To and Extract stay empty when not given,
// and RangeEnd and RunScan test for that.
struct TScanArgs {
    std::string Image;
    std::uint32_t MinTiles = DefaultMinTiles;
    bool All = false;
    bool Json = false;
    std::string From;
    std::string To;
    std::string Extract;
    bool Png = false;
    bool Force = false;
    unsigned Threads = 0;  // 0: one a processor the process may use
    TSheetArgs SheetArgs;
};

// Returns byDefault for an empty option, else the parsed offset. An offset beyond size is refused
// as bad input, while one equal to size is allowed as the image's end.
std::uint64_t RangeEnd(const std::string& text, const char* option, const TInputFile& input,
                       std::uint64_t size, std::uint64_t byDefault) {
    if (text.empty()) return byDefault;
    const auto value = static_cast<std::uint64_t>(ParseOffsetArgument(text));
    if (value > size)
        throw TCliError(ExitBadInput, BeyondEndText(std::string(option) + " " + text, input.Title(), size));
    return value;
}

// One file of --extract: its name under the folder and its whole content.
struct TExtracted {
    std::string Name;
    TBytes Content;
};

// Every file of --extract, made before any is written, so that a refusal writes nothing.
std::vector<TExtracted> ExtractedFiles(const TScanArgs& args, const std::vector<TFoundStream>& streams) {
    std::vector<TExtracted> files;
    std::optional<TSheetOptions> sheet;
    // Sheet options are made once, before any stream, so a bad --palette ends the run before any
    // file is built.
    if (args.Png) sheet = SheetOptionsOf(args.SheetArgs);
    for (const TFoundStream& stream : streams) {
        // The stem comes from the stream's offset through IntToHex; .png and .chr then replace its
        // extension.
        const fs::path stem = PathOf(args.Extract) / IntToHex(stream.Offset, 6);
        const TBytes& tiles = stream.Tiles;
        if (sheet) {
            try {
                files.push_back(
                    {NameOf(fs::path(stem).replace_extension(".png")), WriteTileSheet(tiles, *sheet)});
            } catch (const TSheetError& error) {
                throw TCliError(ExitBadInput, "cannot make the sheet of the stream at " +
                                                  OffsetHex(stream.Offset) + ": " + error.what());
            }
        }
        files.push_back({NameOf(fs::path(stem).replace_extension(".chr")), tiles});
    }
    // --force replaces what is there, but never the image being scanned, under whatever name.
    for (const TExtracted& file : files) RefuseOutputOntoInput(args.Image, file.Name);
    if (!args.Force) {
        for (const TExtracted& file : files) {
            std::error_code error;
            // Any entry, a dangling link included, counts as there. A status failure other than
            // not-found also yields a type other than not_found, so it refuses too.
            if (fs::symlink_status(PathOf(file.Name), error).type() != fs::file_type::not_found)
                throw TCliError(ExitFileError,
                                "cannot create " + Quoted(file.Name) +
                                    ": it exists already; --force replaces it (nothing was written)");
        }
    }
    return files;
}

// The folder and its parents are made first. Each file then goes through WriteOutput, so a name
// that is standard output's own file goes to stdOut.
void WriteExtracted(const std::string& folder, const std::vector<TExtracted>& files, std::FILE* stdOut) {
    std::error_code error;
    // A folder that exists already is no error; only a real failure sets error.
    fs::create_directories(PathOf(folder), error);
    if (error)
        throw TCliError(ExitFileError, "cannot create the folder " + Quoted(folder) + ": " + error.message());
    for (const TExtracted& file : files)
        WriteOutput(file.Name, file.Content.data(), file.Content.size(), stdOut);
}

// "once in 36 KiB": the random bytes that hold one candidate like the stream, on average.
std::string ChanceText(const std::optional<double>& perMiB) {
    // Divides by 1024 while the value is at least 1024 and a larger unit remains, so 36864 bytes
    // becomes 36 KiB. Below 9.95 in a unit above bytes, two significant digits are kept; otherwise
    // the value is rounded whole.
    const auto inUnits = [](double bytes) {
        const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
        std::size_t unit = 0;
        for (; bytes >= 1024 && unit + 1 < std::size(units); ++unit) bytes /= 1024;
        char text[32];
        std::snprintf(text, sizeof text, bytes < 9.95 && unit > 0 ? "%.2g %s" : "%.0f %s", bytes,
                      units[unit]);
        return std::string(text);
    };
    // With no rate measured, the text gives ChanceMeasuredBytes in the same units as a "less than"
    // bound.
    if (!perMiB) return "less than once in " + inUnits(static_cast<double>(ChanceMeasuredBytes));
    // The rate is per MiB, so 1 MiB divided by it gives the bytes per candidate: a rate of 0.5
    // gives 2097152 bytes, printed "once in 2 MiB".
    return "once in " + inUnits((1 << 20) / *perMiB);
}

void PrintList(const std::vector<TFoundStream>& found, bool json, std::FILE* out) {
    if (json) {
        std::string text = "[";
        for (std::size_t i = 0; i < found.size(); ++i) {
            // ordered_json keeps insertion order. Each object therefore lists offset, tiles,
            // length, segments and exact, then overlaps when present, then chance_per_mib, which
            // is null when there is no measured chance.
            const nlohmann::ordered_json object = {
                {"offset", found[i].Offset},       {"tiles", found[i].Facts.Tiles},
                {"length", found[i].Facts.Length}, {"segments", found[i].Facts.Segments},
                {"exact", found[i].Exact},
            };
            nlohmann::ordered_json withOverlap = object;
            if (found[i].Overlaps) withOverlap["overlaps"] = *found[i].Overlaps;
            withOverlap["chance_per_mib"] =
                found[i].Chance ? nlohmann::ordered_json(*found[i].Chance) : nlohmann::ordered_json();
            // Each object sits on its own indented line, and an empty list prints as "[]".
            text += (i == 0 ? "\n  " : ",\n  ") + withOverlap.dump();
        }
        PrintLine(out, text + (found.empty() ? "]" : "\n]"));
        return;
    }
    for (const TFoundStream& stream : found) {
        const std::string overlap =
            stream.Overlaps ? "  overlaps the stream at " + OffsetHex(*stream.Overlaps) : "";
        // Tiles, length and segments are padded to 3, 5 and 3 characters with left-aligned nouns,
        // so lines align while values stay within those widths.
        std::fprintf(out, "%s  %3u %-5s  %5u %-5s  %3u %-8s  %s%s  by chance %s\n",
                     OffsetHex(stream.Offset).c_str(), stream.Facts.Tiles,
                     stream.Facts.Tiles == 1 ? "tile" : "tiles", stream.Facts.Length,
                     stream.Facts.Length == 1 ? "byte" : "bytes", stream.Facts.Segments,
                     stream.Facts.Segments == 1 ? "segment" : "segments", stream.Exact ? "exact" : "differs",
                     overlap.c_str(), ChanceText(stream.Chance).c_str());
    }
}

int RunScan(TScanArgs& args, TCliStreams streams) {
    TInputFile input(args.Image, streams.In);
    // A stream from --to on is not listed, so the image is needed only to one read window past it.
    std::uint64_t limit = MaxScanBytes;
    // --to caps the read at one ReadWindowBytes past it. The text is parsed here and again in
    // RangeEnd.
    if (!args.To.empty())
        limit = std::min<std::uint64_t>(
            limit, static_cast<std::uint64_t>(ParseOffsetArgument(args.To)) + PackedFormat::ReadWindowBytes);
    const auto tooLarge = [&] {
        return TCliError(ExitBadInput, input.Title() + " is larger than the " +
                                           CountedNoun(MaxScanBytes, "byte") +
                                           " that scan takes into memory; give --to, or cut it into parts");
    };
    bool tooBig = false;
    // With --to the input goes through Read(limit) and tooBig stays false. Without it, ReadBounded
    // marks an image past MaxScanBytes.
    const TBytes image = args.To.empty() ? ReadBounded(input, limit, tooBig) : input.Read(limit);
    if (tooBig) throw tooLarge();
    // The input's own size is used when known, so a range offset may lie beyond the bytes read but
    // within the file.
    const std::uint64_t size = input.Size().value_or(image.size());
    const std::uint64_t from = RangeEnd(args.From, "--from", input, size, 0);
    // --to defaults to the bytes read, not to size.
    const std::uint64_t to = RangeEnd(args.To, "--to", input, size, image.size());
    if (from > to) throw TCliError(ExitBadInput, "--from " + args.From + " lies after --to " + args.To);

    // Progress shows only for an image above 1 MiB and only when standard error is a terminal.
    const bool showProgress = image.size() > ProgressBytes && IsTerminal(streams.Err);
    const auto progress = [&](std::uint64_t done, std::uint64_t total) {
        std::fprintf(streams.Err, "\rzedrin: scanning %s, %3u%%", input.Title().c_str(),
                     static_cast<unsigned>(100 * done / total));
        std::fflush(streams.Err);
    };
    const auto start = std::chrono::steady_clock::now();
    const std::vector<TFoundStream> found = ScanImage(
        image, {.MinTiles = args.MinTiles, .All = args.All, .From = from, .To = to, .Threads = args.Threads},
        showProgress ? TScanProgress(progress) : TScanProgress());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // A carriage return and the erase-line escape clear the progress line before the results
    // print.
    if (showProgress) std::fputs("\r\033[K", streams.Err);

    std::vector<TExtracted> files;
    // The files are built and refused before anything is printed, so a refusal ends the run with
    // no list shown.
    if (!args.Extract.empty()) files = ExtractedFiles(args, found);

    PrintList(found, args.Json, streams.Out);
    PrintLine(args.Json ? streams.Err : streams.Out,
              ScanSummary(to - from, input.Title(), took.count(), found.size()));
    // Files are written only after the list and summary.
    if (!args.Extract.empty()) WriteExtracted(args.Extract, files, streams.Out);
    return ExitDone;
}

}  // namespace

TCommandRun DefineScan(CLI::App& command) {
    // args is shared with the returned run function, so the values that CLI11 parses into it
    // outlive this call.
    const auto args = std::make_shared<TScanArgs>();
    command.footer(ScanFooter);
    command.add_option("IMAGE", args->Image, "the file to search ('-': standard input)")
        ->type_name("")
        ->required();
    command
        .add_option("--min-tiles", args->MinTiles,
                    "list only streams of at least N tiles, 1 to " + std::to_string(PackedFormat::MaxTiles) +
                        " (default 4)")
        ->type_name("N")
        ->check(CLI::Range(1u, PackedFormat::MaxTiles));
    command.add_flag("--all", args->All, "list the candidates within a stream already listed too");
    command.add_flag("--json", args->Json, "print the list as one JSON array, the summary on standard error");
    command.add_option("--from", args->From, "the first offset to try (default $0)")
        ->type_name("OFFSET")
        ->check(NonEmptyValue());
    command.add_option("--to", args->To, "the offset after the last one to try (default: the end)")
        ->type_name("OFFSET")
        ->check(NonEmptyValue());
    command
        .add_option("--threads", args->Threads,
                    "scan on N threads, 1 to " + std::to_string(MaxScanThreads) +
                        " (default: one a usable processor)")
        ->type_name("N")
        ->check(CLI::Range(1u, MaxScanThreads));
    CLI::Option* extract =
        command.add_option("--extract", args->Extract, "write the tiles of every stream found into DIR")
            ->type_name("DIR");
    // needs(extract) makes --png or --force without --extract a usage error.
    command.add_flag("--png", args->Png, "with --extract, a PNG tile sheet of each stream too")
        ->needs(extract);
    command.add_flag("--force", args->Force, "with --extract, replace files that are there already")
        ->needs(extract);
    // Passing true adds --columns as well, since scan can write sheets.
    AddSheetOptions(command, args->SheetArgs, true);
    return [args](TCliStreams streams) { return RunScan(*args, streams); };
}
