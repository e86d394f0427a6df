/*
 * Defines the insert subcommand, which puts a new packed stream into an image at an offset.
 * RunInsert first checks the arguments: IMAGE must be a regular file, the offset must parse, and
 * no output may land on an input. It then reads IMAGE whole, closes it, and lets InsertFrom read
 * PACKED as a stream or as tiles to compress and pass both to InsertPacked. InsertPacked returns
 * the new image and notes, and raises TInsertError on refusal, which becomes TCliError with
 * ExitBadInput here. Last, the new image and any patch are written, followed by the report.
 */
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "FileNames.h"
#include "ImageInsert.h"
#include "InputFile.h"
#include "OffsetArgument.h"
#include "OffsetArguments.h"
#include "OffsetErrors.h"
#include "OffsetText.h"
#include "OutputFile.h"
#include "OutputRefusals.h"
#include "PackedFormat.h"
#include "PatchFiles.h"
#include "SheetArgs.h"
#include "Subcommands.h"
#include "TileSource.h"

namespace {

namespace fs = std::filesystem;

// The help footer, with its lines broken by hand; the option names it mentions are the ones
// DefineInsert registers.
constexpr const char* InsertFooter =
    "PACKED is a packed stream, or a PNG tile sheet when it begins as one, or with --tiles planar\n"
    "tiles; a sheet or tiles are compressed first, as zedrin compress does, in the smallest form\n"
    "where the default one does not fit (or with --smallest). The room defaults to the exact length\n"
    "of the stream now at OFFSET, and never reaches past the end of IMAGE. Nothing is written unless\n"
    "the new stream fits the room, the room reaches into no other stream that zedrin scan lists\n"
    "(--over-streams writes over them), the new stream keeps the tile count of the stream it replaces\n"
    "(--new-count lets it change) and the new image decodes at OFFSET to the tiles of PACKED. Where\n"
    "those are the tiles at OFFSET already, IMAGE is left as it was. IMAGE is replaced whole, its\n"
    "permissions kept, or left alone with -o. --patch writes the IPS or BPS patch that turns IMAGE\n"
    "into the new image (the format by PATCH's ending, or --patch-format); without -o, IMAGE is then\n"
    "left as it is.";

// An image is read whole into memory; cartridge images are a few MiB at the most.
constexpr std::uint64_t MaxImageBytes = std::uint64_t{1} << 30;

// Raw texts as the user typed them; an empty Room, Fill, Output, Patch or PatchFormat means the
// option was not given, and Room and Fill are parsed only later by OptionsOf.
struct TInsertArgs {
    std::string Image;
    std::string Offset;
    std::string Packed;
    std::string Room;
    std::string Fill;
    std::string Output;
    TSheetArgs SheetArgs;
    bool Tiles = false;
    bool NewCount = false;
    bool Smallest = false;
    bool OverStreams = false;
    bool Quiet = false;
    std::string Patch;
    std::string PatchFormat;
};

// A text for which CountOfText gives no value ends the run with ExitBadInput, in a message that
// names what and largest.
std::uint32_t ParseCount(const std::string& text, const char* what, std::uint32_t largest) {
    const std::optional<std::uint32_t> value = CountOfText(text, largest);
    if (!value) throw TCliError(ExitBadInput, InvalidCountText(text, what, largest));
    return *value;
}

TInsertOptions OptionsOf(const TInsertArgs& args) {
    TInsertOptions options;
    // The cast keeps every value, as ParseCount lets through at most 255.
    if (!args.Fill.empty()) options.Fill = static_cast<std::uint8_t>(ParseCount(args.Fill, "fill byte", 255));
    // The room's ceiling is 0x7FFFFFFF, the largest 31-bit value, the same bound offsets have.
    if (!args.Room.empty()) options.Room = ParseCount(args.Room, "room", 0x7FFFFFFF);
    options.NewCount = args.NewCount;
    options.Smallest = args.Smallest;
    options.OverStreams = args.OverStreams;
    options.Sheet = SheetOptionsOf(args.SheetArgs);
    // The option spellings travel with the options so that InsertPacked's refusals and notes name
    // the flags as the user types them.
    options.Names.Offset = args.Offset;
    options.Names.CountOption = "--new-count";
    options.Names.OverStreamsOption = "--over-streams";
    options.Names.SmallestOption = "--smallest";
    return options;
}

// PACKED is opened only once IMAGE has been read and closed; options.Names.New is set here because
// only this input knows PACKED's title.
TInsertResult InsertFrom(const TInsertArgs& args, TBytes&& image, std::uint64_t offset,
                         TInsertOptions& options, TCliStreams streams) {
    TInputFile input(args.Packed, streams.In);
    options.Names.New = input.Title();
    TPackedInput packed;
    packed.Kind =
        PackedKindOf([&](std::size_t count) { return std::span<const std::uint8_t>(input.Peek(count)); },
                     args.Tiles, NamedAsPng(input.Name()), input.Title());
    TBytes bytes;
    if (packed.Kind == TPackedKind::Stream) {
        // A stream's bytes end with the packed stream, and GoesOn records whether a regular file
        // holds more after the read window.
        bytes = ReadStreamBytes(input, packed.GoesOn);
    } else {
        bool sheet = false;
        // Tiles or a sheet are read up to as many tiles as one packed stream can carry, and are
        // compressed later inside InsertPacked.
        bytes = ReadTileBytes(input, PackedFormat::MaxTiles, "a packed stream carries at most", sheet);
    }
    packed.Bytes = bytes;
    return InsertPacked(std::move(image), offset, packed, options);
}

int RunInsert(const TInsertArgs& args, TCliStreams streams) {
    std::error_code error;
    // The error code is ignored: a missing IMAGE passes this check so that TInputFile's
    // constructor reports that it cannot be opened.
    const fs::file_status status = fs::status(PathOf(args.Image), error);
    if (args.Image == "-" ||
        (status.type() != fs::file_type::not_found && status.type() != fs::file_type::regular))
        throw TCliError(ExitFileError, Quoted(args.Image) +
                                           " is not a regular file; insert rewrites an image and needs one");
    const std::int32_t offset = ParseOffsetArgument(args.Offset);
    std::optional<TPatchFormat> patchFormat;
    // All patch checks run before IMAGE is read, so a bad combination is refused without any
    // reading.
    if (!args.Patch.empty()) {
        patchFormat = PatchFormatFor(args.Patch, args.PatchFormat, "--patch-format", "insert");
        RefuseOutputOntoInput(args.Image, args.Patch);
        RefuseOutputOntoInput(args.Packed, args.Patch);
        // Without -o the new image is not written, so only with -o can the image and the patch
        // collide on standard output.
        if (!args.Output.empty() && GoesToStandardOutput(args.Output) && GoesToStandardOutput(args.Patch))
            throw TCliError(ExitUsage, "the new image and the patch cannot both go to standard output");
        if (!args.Output.empty()) RefuseOneFileTwice(args.Output, args.Patch, "the new image and the patch");
    }
    TInsertOptions options = OptionsOf(args);
    // -o onto PACKED is refused, since PACKED would still be read after the output is named.
    if (!args.Output.empty()) RefuseOutputOntoInput(args.Packed, args.Output);

    TBytes image;
    {
        // Closed again before the image is replaced: Windows moves nothing over an open file.
        TInputFile input(args.Image, nullptr);
        options.Names.Image = input.Title();
        const std::uint64_t size = *input.Size();
        // Refused before anything is read, because the whole image is held in memory at once.
        if (size > MaxImageBytes)
            throw TCliError(ExitBadInput, input.Title() + " is " + std::to_string(size) +
                                              " bytes, more than the " + std::to_string(MaxImageBytes) +
                                              " that insert takes into memory");
        try {
            // Checked against the size alone, so an offset at or past the end is refused before
            // the image is read.
            CheckInsertOffset(size, static_cast<std::uint64_t>(offset), options.Names);
        } catch (const TInsertError& refusal) {
            throw TCliError(ExitBadInput, refusal.what());
        }
        // Reads the whole file; Read treats a file that ends before its size as an error.
        image = input.Read(size);
    }
    // A patch needs the image as it was; without one the new image is written over the one read.
    const TBytes original = patchFormat ? image : TBytes();
    // The lambda keeps result const and turns a refusal from either reading PACKED or inserting
    // into a usage-level exit.
    const TInsertResult result = [&] {
        try {
            return InsertFrom(args, std::move(image), static_cast<std::uint64_t>(offset), options, streams);
        } catch (const TInsertError& refusal) {
            throw TCliError(ExitBadInput, refusal.what());
        }
    }();
    // Notes go to standard error, so a new image sent to standard output stays intact.
    for (const std::string& note : result.Notes)
        std::fprintf(streams.Err, "zedrin: note: %s\n", note.c_str());

    // Without -o the new image replaces IMAGE itself.
    const std::string target = args.Output.empty() ? args.Image : args.Output;
    const bool toStandardOutput = GoesToStandardOutput(target);
    const std::string targetText = toStandardOutput ? "standard output" : Quoted(target);
    // In this branch IMAGE is never written: only the patch, and the new image only when -o names
    // a file.
    if (patchFormat) {
        // Both files are written or neither; without -o only the patch, and IMAGE stays as it is.
        TBytes patch;
        try {
            patch = MakePatch(*patchFormat, original, result.Image);
        } catch (const TPatchError& refusal) {
            throw TCliError(ExitBadInput, std::string("cannot make the patch: ") + refusal.what());
        }
        // Every spelling of standard output becomes "-", so WriteOutputs and the report's stream
        // choice below compare one name.
        const std::string patchOut = GoesToStandardOutput(args.Patch) ? "-" : args.Patch;
        std::vector<TOutputData> outputs = {{patchOut, patch}};
        if (!args.Output.empty()) outputs.push_back({target, result.Image});
        WriteOutputs(outputs, streams.Out);
        if (!args.Quiet)
            PrintLine(
                patchOut == "-" || (toStandardOutput && !args.Output.empty()) ? streams.Err : streams.Out,
                PatchMadeReport(*patchFormat, patch.size(), patchOut, original, result.Image,
                                options.Names.Image));
        // Without -o only the patch was written, so the insert report, which tells what the image
        // now holds, is skipped.
        if (args.Output.empty()) return ExitDone;
    } else if (!result.Unchanged || !args.Output.empty()) {
        // An image left as it was is not written again; an output asked for gets its copy.
        WriteOutput(target, result.Image.data(), result.Image.size(), streams.Out);
    }
    // Quiet skips the report but not the writes above, which have already happened.
    if (args.Quiet) return ExitDone;

    // The report goes where it cannot mix with an image written to standard output.
    std::FILE* const report = toStandardOutput ? streams.Err : streams.Out;
    // Without -o the report names the image by its title, as the target's text is the same name.
    PrintLine(report,
              InsertReport(result, options, args.Output.empty() ? std::nullopt : std::optional(targetText)));
    // The image has changed by now: a report that cannot be written must not read as if nothing was.
    if (std::fflush(report) != 0 || std::ferror(report))
        throw TCliError(ExitFileError, std::string("cannot write ") +
                                           (report == streams.Out ? "standard output" : "standard error") +
                                           ": " + std::strerror(errno) + "; the new image was written to " +
                                           targetText);
    // Reached once the image, or its copy, and the report have been written.
    return ExitDone;
}

}  // namespace

// The arguments are shared with the returned closure, which runs only after CLI11 has filled them.
TCommandRun DefineInsert(CLI::App& command) {
    const auto args = std::make_shared<TInsertArgs>();
    command.footer(InsertFooter);
    // An empty type_name leaves no placeholder after the positional name in the help.
    command.add_option("IMAGE", args->Image, "the image to put the stream into; a regular file")
        ->type_name("")
        ->required();
    command
        .add_option("PACKED", args->Packed,
                    "the new stream, a PNG tile sheet, or tiles ('-': standard input)")
        ->type_name("")
        ->required();
    command
        .add_option("-s,--offset", args->Offset,
                    "where the stream goes: decimal, or hexadecimal after $, x or 0x")
        ->type_name("OFFSET")
        ->required();
    // OptionsOf takes an empty Room as not given, so an empty value passed here has to be stopped
    // by this check to be refused.
    command.add_option("--room", args->Room, "the most bytes the new stream may take from OFFSET on")
        ->type_name("BYTES")
        ->check(NonEmptyValue());
    command.add_option("--fill", args->Fill, "set the room's bytes after the new stream to BYTE")
        ->type_name("BYTE")
        ->check(NonEmptyValue());
    command.add_flag("--new-count", args->NewCount,
                     "let the new stream hold another tile count than the stream it replaces");
    command.add_flag("--over-streams", args->OverStreams,
                     "let the room reach into other streams that zedrin scan lists, and write over them");
    command.add_flag("--tiles", args->Tiles, "PACKED holds planar tiles, to be compressed first");
    command.add_flag("--smallest", args->Smallest, "compress a sheet or tiles in the smallest form");
    command
        .add_option("-o,--output", args->Output,
                    "write the new image here and leave IMAGE alone ('-': standard output)")
        ->type_name("OUT");
    command
        .add_option("--patch", args->Patch,
                    "also write the patch from IMAGE to the new image ('-': standard output); without -o, "
                    "IMAGE is left as it is")
        ->type_name("PATCH");
    // The empty description hides CLI11's text for the allowed set in the help, as type_name
    // already shows ips|bps.
    command.add_option("--patch-format", args->PatchFormat, "the patch's format, whatever PATCH's ending")
        ->type_name("ips|bps")
        ->check(CLI::IsMember({"ips", "bps"}).description(""));
    AddSheetOptions(command, args->SheetArgs, false);
    command.add_flag("-q,--quiet", args->Quiet, "print no report");
    // The exit status RunInsert returns is ExitDone on success; every failure comes out as a
    // thrown TCliError.
    return [args](TCliStreams streams) { return RunInsert(*args, streams); };
}
