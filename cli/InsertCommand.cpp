#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "Codec.h"
#include "FileReplace.h"
#include "InputFile.h"
#include "OffsetText.h"
#include "PackedFormat.h"
#include "SheetArgs.h"
#include "Subcommands.h"
#include "TileSource.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* InsertFooter =
    "PACKED is a packed stream, or a PNG tile sheet when it begins as one, or with --tiles planar\n"
    "tiles; a sheet or tiles are compressed first, as zedrin compress does. The room defaults to\n"
    "the exact length of the stream now at OFFSET, and never reaches past the end of IMAGE. Nothing\n"
    "is written unless the new stream fits the room and the new image decodes at OFFSET to the\n"
    "tiles of PACKED. IMAGE is replaced whole, its permissions kept, or left alone with -o.";

constexpr std::size_t CopyChunkBytes = 1 << 16;

struct TInsertArgs {
    std::string Image;
    std::string Offset;
    std::string Packed;
    std::string Room;
    std::string Fill;
    std::string Output;
    TSheetArgs SheetArgs;
    bool Tiles = false;
    bool Quiet = false;
};

std::uint32_t ParseCount(const std::string& text, const char* what, std::uint32_t largest) {
    std::int32_t value;
    if (!TryStrToOffset(text, value) || value < 0 || static_cast<std::uint32_t>(value) > largest)
        throw TCliError(ExitBadInput, std::string("invalid ") + what + " '" + text + "': give 0 to " +
                                          std::to_string(largest) +
                                          ", in decimal, or in hexadecimal after $, x or 0x");
    return static_cast<std::uint32_t>(value);
}

// The new stream and the tiles it must give back.
struct TNewStream {
    TBytes Stream;
    TBytes Tiles;
};

TNewStream ReadNewStream(const TInsertArgs& args, TCliStreams streams) {
    TInputFile input(args.Packed, streams.In);
    if (args.Tiles || LooksLikePng(input.Peek(8))) {
        const TTilesRead read = ReadTiles(input, PackedFormat::MaxTiles, "a packed stream carries at most",
                                          SheetOptionsOf(args.SheetArgs));
        if (read.Rest != 0)
            std::fprintf(streams.Err,
                         "zedrin: note: %s has %s after its last whole tile, left out of the stream\n",
                         input.Title().c_str(), Plural(read.Rest, "byte").c_str());
        return {PackFresh(read.Tiles, TPacking::Default).Stream, read.Tiles};
    }
    bool tooBig = false;
    TBytes bytes = ReadBounded(input, PackedFormat::ReadWindowBytes, tooBig);
    const TDecodedStream decoded = DecodeFresh(bytes);
    if (decoded.PastEnd != 0)
        throw TCliError(ExitBadInput, input.Title() + " ends " + Plural(decoded.PastEnd, "byte") +
                                          " before the stream it begins with; nothing was written");
    if (tooBig || bytes.size() > decoded.Length)
        std::fprintf(streams.Err, "zedrin: note: %s goes on after its stream of %s; the rest is left out\n",
                     input.Title().c_str(), Plural(decoded.Length, "byte").c_str());
    bytes.resize(decoded.Length);
    return {bytes, decoded.Tiles};
}

// The image with the new stream in place, written through put as it is read.
template <typename TPut>
void CopyPatched(const std::string& image, std::uint64_t offset, const TBytes& stream, std::uint64_t fillEnd,
                 std::optional<std::uint8_t> fill, TPut&& put) {
    TInputFile source(image, nullptr);
    const std::uint64_t size = *source.Size();
    while (source.Position() < size) {
        const std::uint64_t at = source.Position();
        TBytes chunk = source.Read(CopyChunkBytes);
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            const std::uint64_t pos = at + i;
            if (pos >= offset && pos < offset + stream.size())
                chunk[i] = stream[pos - offset];
            else if (fill && pos >= offset + stream.size() && pos < fillEnd)
                chunk[i] = *fill;
        }
        put(chunk);
    }
}

int RunInsert(const TInsertArgs& args, TCliStreams streams) {
    std::error_code error;
    const fs::file_status status = fs::status(args.Image, error);
    if (args.Image == "-" ||
        (status.type() != fs::file_type::not_found && status.type() != fs::file_type::regular))
        throw TCliError(ExitFileError, Quoted(args.Image) +
                                           " is not a regular file; insert rewrites an image and needs one");
    const std::int32_t offset = ParseOffsetArgument(args.Offset);
    const std::optional<std::uint8_t> fill =
        args.Fill.empty() ? std::nullopt
                          : std::optional(static_cast<std::uint8_t>(ParseCount(args.Fill, "fill byte", 255)));

    const auto at = static_cast<std::uint64_t>(offset);
    std::uint64_t size;
    TBytes window;
    std::string imageTitle;
    {
        // Closed again before the image is replaced: Windows moves nothing over an open file.
        TInputFile image(args.Image, nullptr);
        size = *image.Size();
        imageTitle = image.Title();
        if (at >= size)
            throw TCliError(ExitBadInput, "offset " + args.Offset + " lies outside " + imageTitle + " (" +
                                              std::to_string(size) + " bytes)");
        image.Skip(at);
        window = image.Read(PackedFormat::ReadWindowBytes);
    }
    const TNewStream fresh = ReadNewStream(args, streams);
    const TDecodedStream old = DecodeFresh(window);
    const std::uint64_t roomLeft = size - at;
    std::uint64_t room = std::min<std::uint64_t>(old.Length, roomLeft);
    if (!args.Room.empty()) {
        room = ParseCount(args.Room, "room", 0x7FFFFFFF);
        if (room > roomLeft)
            throw TCliError(ExitBadInput, "a room of " + Plural(room, "byte") + " at " + Hex(at) +
                                              " runs past the end of " + imageTitle + " (" +
                                              std::to_string(size) + " bytes)");
    }
    if (fresh.Stream.size() > room)
        throw TCliError(ExitBadInput, "the new stream is " + Plural(fresh.Stream.size() - room, "byte") +
                                          " too long for the room of " + Plural(room, "byte") + " at " +
                                          Hex(at) + "; nothing was written");

    // The new image as the decoder will meet it at OFFSET.
    std::copy(fresh.Stream.begin(), fresh.Stream.end(), window.begin());
    if (fill)
        std::fill(window.begin() + static_cast<std::ptrdiff_t>(fresh.Stream.size()),
                  window.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(room, window.size())),
                  *fill);
    const TDecodedStream placed = DecodeFresh(window);
    if (placed.Tiles != fresh.Tiles || placed.Length != fresh.Stream.size() || placed.PastEnd != 0)
        throw TCliError(ExitBadInput, "the new image would not decode at " + Hex(at) + " to the tiles of " +
                                          Quoted(args.Packed) + "; nothing was written");

    const std::string target = args.Output.empty() ? args.Image : args.Output;
    const bool toStandardOutput = GoesToStandardOutput(target);
    if (toStandardOutput) {
        CopyPatched(args.Image, at, fresh.Stream, at + room, fill,
                    [&](const TBytes& chunk) { WriteOutput("-", chunk.data(), chunk.size(), streams.Out); });
    } else {
        try {
            TFileReplacement replacement(target);
            CopyPatched(args.Image, at, fresh.Stream, at + room, fill,
                        [&](const TBytes& chunk) { replacement.Write(chunk.data(), chunk.size()); });
            replacement.Commit();
        } catch (const TReplaceError& failure) {
            throw ReplaceFailure(target, failure);
        }
    }

    if (!args.Quiet) {
        const std::uint64_t rest = room - fresh.Stream.size();
        std::string restText = rest == 0 ? "" : ", " + Plural(rest, "byte") + " after it ";
        if (rest != 0) restText += fill ? "set to $" + IntToHex(*fill, 2) : "left as they were";
        std::fprintf(toStandardOutput ? streams.Err : streams.Out,
                     "Inserted %s, %s, at %s - %s of %s; room %s%s\n",
                     Plural(fresh.Stream.size(), "byte").c_str(),
                     Plural(fresh.Tiles.size() / PackedFormat::TileBytes, "tile").c_str(), Hex(at).c_str(),
                     Hex(at + std::max<std::size_t>(fresh.Stream.size(), 1) - 1).c_str(),
                     toStandardOutput ? "standard output" : Quoted(target).c_str(),
                     Plural(room, "byte").c_str(), restText.c_str());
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
    command.add_flag("--tiles", args->Tiles, "PACKED holds planar tiles, to be compressed first");
    command
        .add_option("-o,--output", args->Output,
                    "write the new image here and leave IMAGE alone ('-': standard output)")
        ->type_name("OUT");
    AddSheetOptions(command, args->SheetArgs, false);
    command.add_flag("-q,--quiet", args->Quiet, "print no report");
    return [args](TCliStreams streams) { return RunInsert(*args, streams); };
}
