#include "CompressCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>

#include "PackedFormat.h"
#include "Subcommands.h"

namespace {

constexpr const char* CompressFooter =
    "--verify is cheap next to the compression itself. --smallest prices the last tile too and lets\n"
    "a segment open with a repeat of the row before it: other bytes than the window writes for the\n"
    "same tiles, which they decode to.\n"
    "\n"
    "Up to 15 bytes after the last whole tile are left out, with a note. The report gives the\n"
    "stream's length and its number of segments. It goes to standard output, or to standard error\n"
    "when the stream does.";

struct TCompressArgs {
    std::string Tiles;
    std::string Output;
    bool Quiet = false;
    bool Verify = false;
    bool Smallest = false;
};

constexpr std::uint64_t MaxTileBytes = PackedFormat::TileBytes * PackedFormat::MaxTiles;

std::string Plural(std::uint64_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::uint32_t SegmentCount(const TCODEC& codec) {
    std::uint32_t count = 0;
    for (std::uint32_t pos = 0; pos < codec.TileCount; pos += codec.SegLen[pos]) ++count;
    return count;
}

}  // namespace

bool StreamGivesBack(const TBytes& packed, std::span<const std::uint8_t> tiles) {
    // The stream's first row is never a repeat, so the previous row left by the compression does
    // not matter to this decoding.
    TBytes stream = packed;
    TBytes raw(PackedFormat::ReadWindowBytes, 0);
    const auto decoder = std::make_unique<TCODEC>();
    const TDecompressCounts counts = decoder->Decompress(stream, raw);
    return counts.Produced == tiles.size() && std::equal(tiles.begin(), tiles.end(), raw.begin()) &&
           decoder->StreamLength() == packed.size() && decoder->BytesPastEnd() == 0;
}

namespace {

int RunCompress(const TCompressArgs& args, TCliStreams streams) {
    const std::string* output = &args.Output;
    const std::filesystem::path input(args.Tiles);
    const std::uint64_t size = FileSizeOf(input);
    const std::uint64_t tileBytes = size - size % PackedFormat::TileBytes;
    // The tile count of a stream has 8 bits.
    if (tileBytes > MaxTileBytes)
        throw TCliError(
            ExitBadInput,
            Quoted(input) + " holds " + Plural(tileBytes / PackedFormat::TileBytes, "whole tile") + " (" +
                std::to_string(tileBytes) + " bytes); a packed stream carries at most " +
                std::to_string(PackedFormat::MaxTiles) + " (" + std::to_string(MaxTileBytes) + " bytes)");
    if (*output != "-") RefuseOutputOntoInput(input, *output);

    TBytes raw = ReadFileBytes(input, 0, size);
    const auto tileCount = static_cast<std::uint32_t>(tileBytes / PackedFormat::TileBytes);
    TBytes packed(PackedFormat::MaxPackedBytes(tileCount), 0);
    const auto codec = std::make_unique<TCODEC>();
    const auto inputSize = static_cast<std::int32_t>(size);
    packed.resize(args.Smallest ? codec->CompressSmallest(raw, packed, inputSize)
                                : codec->Compress(raw, packed, inputSize));

    if (args.Verify && !StreamGivesBack(packed, std::span(raw.data(), tileBytes)))
        throw TCliError(ExitBadInput, "the stream made of " + Quoted(input) +
                                          " does not decode to its tiles; nothing was written");
    WriteOutput(*output, packed.data(), packed.size(), streams.Out);

    if (const std::uint64_t rest = size - tileBytes; rest != 0)
        std::fprintf(streams.Err,
                     "zedrin: note: %s has %s after its last whole tile, left out of the stream\n",
                     Quoted(input).c_str(), Plural(rest, "byte").c_str());
    if (!args.Quiet) {
        std::FILE* reportStream = *output == "-" ? streams.Err : streams.Out;
        std::fprintf(reportStream, "Packed stream: %s, %s in %s%s\n", Plural(packed.size(), "byte").c_str(),
                     Plural(tileCount, "tile").c_str(), Plural(SegmentCount(*codec), "segment").c_str(),
                     args.Verify ? ", checked" : "");
    }
    return ExitDone;
}

}  // namespace

TCommandRun DefineCompress(CLI::App& command) {
    const auto args = std::make_shared<TCompressArgs>();
    command.footer(CompressFooter);
    command.add_option("TILES", args->Tiles, "planar tiles, 16 bytes a tile, at most 255 tiles (4080 bytes)")
        ->type_name("")
        ->required();
    command
        .add_option("-o,--output", args->Output,
                    "the file for the stream ('-': standard output); not TILES itself")
        ->type_name("OUT")
        ->required();
    command.add_flag("-q,--quiet", args->Quiet, "print no report");
    command.add_flag("--verify", args->Verify,
                     "check that the stream decodes to the tiles before writing it");
    command.add_flag("--smallest", args->Smallest, "the shortest stream the format allows");
    return [args](TCliStreams streams) { return RunCompress(*args, streams); };
}
