#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "Codec.h"
#include "ImageInsert.h"
#include "InputFile.h"
#include "OffsetText.h"
#include "PackedFormat.h"
#include "PatchFiles.h"
#include "SheetArgs.h"
#include "Subcommands.h"
#include "TileSource.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* InsertFooter =
    "PACKED is a packed stream, or a PNG tile sheet when it begins as one, or with --tiles planar\n"
    "tiles; a sheet or tiles are compressed first, as zedrin compress does. The room defaults to\n"
    "the exact length of the stream now at OFFSET, and never reaches past the end of IMAGE. Nothing\n"
    "is written unless the new stream fits the room, keeps the tile count of the stream it replaces\n"
    "(--new-count lets it change) and the new image decodes at OFFSET to the tiles of PACKED.\n"
    "IMAGE is replaced whole, its permissions kept, or left alone with -o. --patch writes the IPS\n"
    "or BPS patch that turns IMAGE into the new image (the format by PATCH's ending, or\n"
    "--patch-format); without -o, IMAGE is then left as it is.";

// An image is read whole into memory; cartridge images are a few MiB at the most.
constexpr std::uint64_t MaxImageBytes = std::uint64_t{1} << 30;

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
    bool Quiet = false;
    std::string Patch;
    std::string PatchFormat;
};

std::uint32_t ParseCount(const std::string& text, const char* what, std::uint32_t largest) {
    std::int32_t value;
    if (!TryStrToOffset(text, value) || value < 0 || static_cast<std::uint32_t>(value) > largest)
        throw TCliError(ExitBadInput, std::string("invalid ") + what + " '" + text + "': give 0 to " +
                                          std::to_string(largest) +
                                          ", in decimal, or in hexadecimal after $, x or 0x");
    return static_cast<std::uint32_t>(value);
}

std::size_t TilesInPlace(std::span<const std::uint8_t> tiles, std::span<const std::uint8_t> old) {
    const std::size_t common = std::min(tiles.size(), old.size());
    std::size_t same = 0;
    for (std::size_t at = 0; at + PackedFormat::TileBytes <= common; at += PackedFormat::TileBytes)
        same +=
            std::equal(tiles.begin() + at, tiles.begin() + at + PackedFormat::TileBytes, old.begin() + at);
    return same;
}

// A sheet that says nothing of its layout is read in the 8 x 8 one; where the tiles it replaces
// show that it was written in the 8 x 16 one (more of them come back in place that way, as most
// tiles of an edit are left as they were), taking it as 8 x 8 would scramble every tile pair.
void RefuseLayoutTheOldTilesContradict(const TTilesRead& read, std::span<const std::uint8_t> oldStream,
                                       const TInsertNames& names, const std::string& offsetText) {
    if (!read.TallReading) return;
    TRowState rowState = TRowState::Fresh();
    const TBytes old = DecodeStream(oldStream, rowState).Tiles;
    const std::size_t flat = TilesInPlace(read.Tiles, old), tall = TilesInPlace(*read.TallReading, old);
    if (tall <= flat) return;
    throw TCliError(ExitBadInput,
                    names.New +
                        " records no layout (its text chunks are gone, as some paint programs drop them), "
                        "and " +
                        Plural(tall, "tile") + " of the stream at " + offsetText +
                        " come back in place when it is read in the 8 x 16 layout, against " +
                        std::to_string(flat) +
                        " in the 8 x 8 one: give --layout 8x16, or --layout 8x8 to "
                        "take it as 8 x 8 all the same");
}

TNewStream ReadNewStream(const TInsertArgs& args, TInsertNames& names, TCliStreams streams,
                         std::span<const std::uint8_t> oldStream, const std::string& offsetText) {
    TInputFile input(args.Packed, streams.In);
    names.New = input.Title();
    if (args.Tiles || BeginsAsPng(input)) {
        const TTilesRead read = ReadTiles(input, PackedFormat::MaxTiles, "a packed stream carries at most",
                                          SheetOptionsOf(args.SheetArgs), true);
        RefuseLayoutTheOldTilesContradict(read, oldStream, names, offsetText);
        if (read.Rest != 0)
            std::fprintf(streams.Err,
                         "zedrin: note: %s has %s after its last whole tile, left out of the stream\n",
                         input.Title().c_str(), Plural(read.Rest, "byte").c_str());
        return NewStreamOfTiles(read.Tiles, input.Title());
    }
    bool goesOn = false;
    const TBytes bytes = ReadStreamBytes(input, goesOn);
    TNewStream fresh = NewStreamOfBytes(bytes, input.Title());
    if (goesOn || fresh.Rest != 0)
        std::fprintf(streams.Err, "zedrin: note: %s goes on after its stream of %s; the rest is left out\n",
                     input.Title().c_str(), Plural(fresh.Stream.size(), "byte").c_str());
    return fresh;
}

void PrintNoStreamNote(const TInsertResult& result, const TInsertNames& names, std::FILE* err) {
    std::fprintf(err,
                 "zedrin: note: the bytes at %s of %s are no packed stream by the rules of zedrin scan "
                 "(they break rule %u), so the new tile count was compared with nothing\n",
                 Hex(result.Offset).c_str(), names.Image.c_str(), unsigned{result.OldBreak.Rule});
}

int RunInsert(const TInsertArgs& args, TCliStreams streams) {
    std::error_code error;
    const fs::file_status status = fs::status(PathOf(args.Image), error);
    if (args.Image == "-" ||
        (status.type() != fs::file_type::not_found && status.type() != fs::file_type::regular))
        throw TCliError(ExitFileError, Quoted(args.Image) +
                                           " is not a regular file; insert rewrites an image and needs one");
    const std::int32_t offset = ParseOffsetArgument(args.Offset);
    std::optional<TPatchFormat> patchFormat;
    if (!args.Patch.empty()) {
        patchFormat = PatchFormatFor(args.Patch, args.PatchFormat, "--patch-format", "insert");
        RefuseOutputOntoInput(args.Image, args.Patch);
        RefuseOutputOntoInput(args.Packed, args.Patch);
        if (!args.Output.empty() && GoesToStandardOutput(args.Output) && GoesToStandardOutput(args.Patch))
            throw TCliError(ExitUsage, "the new image and the patch cannot both go to standard output");
        if (!args.Output.empty()) RefuseOneFileTwice(args.Output, args.Patch, "the new image and the patch");
    }
    TInsertOptions options;
    if (!args.Fill.empty()) options.Fill = static_cast<std::uint8_t>(ParseCount(args.Fill, "fill byte", 255));
    options.NewCount = args.NewCount;
    options.Names.Offset = args.Offset;
    options.Names.CountOption = "--new-count";

    TBytes image;
    {
        // Closed again before the image is replaced: Windows moves nothing over an open file.
        TInputFile input(args.Image, nullptr);
        options.Names.Image = input.Title();
        const std::uint64_t size = *input.Size();
        if (size > MaxImageBytes)
            throw TCliError(ExitBadInput, input.Title() + " is " + std::to_string(size) +
                                              " bytes, more than the " + std::to_string(MaxImageBytes) +
                                              " that insert takes into memory");
        image = input.Read(size);
    }
    const TInsertResult result = [&] {
        try {
            CheckInsertOffset(image.size(), static_cast<std::uint64_t>(offset), options.Names);
            const TNewStream fresh = ReadNewStream(args, options.Names, streams,
                                                   std::span(image).subspan(static_cast<std::size_t>(offset)),
                                                   Hex(static_cast<std::uint64_t>(offset)));
            if (!args.Room.empty()) options.Room = ParseCount(args.Room, "room", 0x7FFFFFFF);
            return InsertStream(image, static_cast<std::uint64_t>(offset), fresh, options);
        } catch (const TInsertError& refusal) {
            throw TCliError(ExitBadInput, refusal.what());
        }
    }();
    if (!result.OldIsStream) PrintNoStreamNote(result, options.Names, streams.Err);

    const std::string target = args.Output.empty() ? args.Image : args.Output;
    const bool toStandardOutput = GoesToStandardOutput(target);
    if (patchFormat) {
        // Both files are written or neither; without -o only the patch, and IMAGE stays as it is.
        TBytes patch;
        try {
            patch = MakePatch(*patchFormat, image, result.Image);
        } catch (const TPatchError& refusal) {
            throw TCliError(ExitBadInput, std::string("cannot make the patch: ") + refusal.what());
        }
        const std::string patchOut = GoesToStandardOutput(args.Patch) ? "-" : args.Patch;
        std::vector<TOutputData> outputs = {{patchOut, patch}};
        if (!args.Output.empty()) outputs.push_back({target, result.Image});
        WriteOutputs(outputs, streams.Out);
        if (!args.Quiet)
            PrintLine(
                patchOut == "-" || (toStandardOutput && !args.Output.empty()) ? streams.Err : streams.Out,
                PatchMadeReport(*patchFormat, patch.size(), patchOut, image, result.Image,
                                options.Names.Image));
        if (args.Output.empty()) return ExitDone;
    } else {
        WriteOutput(target, result.Image.data(), result.Image.size(), streams.Out);
    }

    if (!args.Quiet) {
        const std::uint64_t rest = result.Room - result.StreamBytes;
        std::string restText = rest == 0 ? "" : ", " + Plural(rest, "byte") + " after it ";
        if (rest != 0)
            restText += options.Fill ? "set to $" + IntToHex(*options.Fill, 2) : "left as they were";
        std::FILE* const report = toStandardOutput ? streams.Err : streams.Out;
        std::fprintf(report, "Inserted %s, %s, at %s - %s of %s; room %s%s\n",
                     Plural(result.StreamBytes, "byte").c_str(), Plural(result.Tiles, "tile").c_str(),
                     Hex(result.Offset).c_str(),
                     Hex(result.Offset + std::max<std::uint32_t>(result.StreamBytes, 1) - 1).c_str(),
                     toStandardOutput ? "standard output" : Quoted(target).c_str(),
                     Plural(result.Room, "byte").c_str(), restText.c_str());
        // The image has changed by now: a report that cannot be written must not read as if nothing was.
        if (std::fflush(report) != 0 || std::ferror(report))
            throw TCliError(ExitFileError,
                            std::string("cannot write ") +
                                (report == streams.Out ? "standard output" : "standard error") + ": " +
                                std::strerror(errno) + "; the new image was written to " +
                                (toStandardOutput ? std::string("standard output") : Quoted(target)));
    }
    return ExitDone;
}

}  // namespace

TCommandRun DefineInsert(CLI::App& command) {
    const auto args = std::make_shared<TInsertArgs>();
    command.footer(InsertFooter);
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
    command.add_option("--room", args->Room, "the most bytes the new stream may take from OFFSET on")
        ->type_name("BYTES");
    command.add_option("--fill", args->Fill, "set the room's bytes after the new stream to BYTE")
        ->type_name("BYTE");
    command.add_flag("--new-count", args->NewCount,
                     "let the new stream hold another tile count than the stream it replaces");
    command.add_flag("--tiles", args->Tiles, "PACKED holds planar tiles, to be compressed first");
    command
        .add_option("-o,--output", args->Output,
                    "write the new image here and leave IMAGE alone ('-': standard output)")
        ->type_name("OUT");
    command
        .add_option("--patch", args->Patch,
                    "also write the patch from IMAGE to the new image ('-': standard output); without -o, "
                    "IMAGE is left as it is")
        ->type_name("PATCH");
    command.add_option("--patch-format", args->PatchFormat, "the patch's format, whatever PATCH's ending")
        ->type_name("ips|bps")
        ->check(CLI::IsMember({"ips", "bps"}).description(""));
    AddSheetOptions(command, args->SheetArgs, false);
    command.add_flag("-q,--quiet", args->Quiet, "print no report");
    return [args](TCliStreams streams) { return RunInsert(*args, streams); };
}
