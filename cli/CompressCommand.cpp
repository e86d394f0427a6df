#include "CompressCommand.h"

#include <algorithm>
#include <memory>

#include "CliArgs.h"
#include "PackedFormat.h"
#include "Zedrin.h"

namespace {

constexpr const char* CompressUsage =
    "Usage: zedrin compress TILES -o|--output OUT [-q|--quiet] [--verify] [--smallest]\n"
    "Codes the planar tiles of TILES (16 bytes a tile, at most 255 tiles: 4080 bytes) as one packed\n"
    "stream, cut into segments at the least total cost in bits, and writes it to OUT ('-' for\n"
    "standard output). Up to 15 bytes after the last whole tile are left out, with a note.\n"
    "\n"
    "  -o, --output OUT  the file for the stream; it may not be TILES itself\n"
    "  -q, --quiet       print no report\n"
    "      --verify      decode the stream again and check that it gives back the tiles before\n"
    "                    writing it; cheap next to the compression itself\n"
    "      --smallest    the shortest stream the format allows: the last tile priced too, and a\n"
    "                    segment may open with a repeat of the row before it. Other bytes than the\n"
    "                    window writes for the same tiles; they decode to the same tiles\n"
    "\n"
    "The report gives the stream's length and its number of segments. It goes to standard output,\n"
    "or to standard error when the stream does.\n";

const std::vector<TCliOption> CompressOptions = {
    {{"-o", "--output"}, true},
    {{"-q", "--quiet"}, false},
    {{"--verify"}, false},
    {{"--smallest"}, false},
    {{"-h", "--help"}, false},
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

int RunCompress(const std::vector<std::string>& args, TCliStreams streams) {
    const TCliArgs parsed(args, CompressOptions);
    if (parsed.Has("--help")) {
        std::fputs(CompressUsage, streams.Out);
        return ExitDone;
    }
    if (parsed.Operands().size() != 1)
        throw TCliError(ExitUsage, "compress takes one TILES file; try 'zedrin compress --help'");
    const std::optional<std::string> output = parsed.Value("--output");
    if (!output) throw TCliError(ExitUsage, "compress needs -o OUT; try 'zedrin compress --help'");

    const std::filesystem::path input(parsed.Operands()[0]);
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
    packed.resize(parsed.Has("--smallest") ? codec->CompressSmallest(raw, packed, inputSize)
                                           : codec->Compress(raw, packed, inputSize));

    if (parsed.Has("--verify") && !StreamGivesBack(packed, std::span(raw.data(), tileBytes)))
        throw TCliError(ExitBadInput, "the stream made of " + Quoted(input) +
                                          " does not decode to its tiles; nothing was written");
    WriteOutput(*output, packed.data(), packed.size(), streams.Out);

    if (const std::uint64_t rest = size - tileBytes; rest != 0)
        std::fprintf(streams.Err,
                     "zedrin: note: %s has %s after its last whole tile, left out of the stream\n",
                     Quoted(input).c_str(), Plural(rest, "byte").c_str());
    if (!parsed.Has("--quiet")) {
        std::FILE* reportStream = *output == "-" ? streams.Err : streams.Out;
        std::fprintf(reportStream, "Packed stream: %s, %s in %s%s\n", Plural(packed.size(), "byte").c_str(),
                     Plural(tileCount, "tile").c_str(), Plural(SegmentCount(*codec), "segment").c_str(),
                     parsed.Has("--verify") ? ", checked" : "");
    }
    return ExitDone;
}
