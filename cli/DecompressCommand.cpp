#include <memory>

#include "CliArgs.h"
#include "OffsetText.h"
#include "PackedFormat.h"
#include "Report.h"
#include "Zedrin.h"

namespace {

constexpr const char* DecompressUsage =
    "Usage: zedrin decompress IMAGE [-s|--offset OFFSET] -o|--output OUT [-q|--quiet]\n"
    "Decodes the packed stream found at OFFSET of IMAGE (at most 16383 bytes are read from there)\n"
    "and writes its planar tiles to OUT ('-' for standard output).\n"
    "\n"
    "  -s, --offset OFFSET  where the stream begins: decimal, or hexadecimal after $, x or 0x\n"
    "                       (default $0)\n"
    "  -o, --output OUT     the file for the tiles; it may not be IMAGE itself\n"
    "  -q, --quiet          print no report\n"
    "\n"
    "The report gives the bytes the stream took and the interval of IMAGE it occupies. It goes to\n"
    "standard output, or to standard error when the tiles do.\n";

const std::vector<TCliOption> DecompressOptions = {
    {{"-s", "--offset"}, true},
    {{"-o", "--output"}, true},
    {{"-q", "--quiet"}, false},
    {{"-h", "--help"}, false},
};

// The report as it goes to a terminal or a notes file: the window's two lines, each ending in a newline.
std::string ReportLines(std::int32_t offset, std::uint32_t consumed) {
    std::string text = DecompressReport(offset, consumed);
    text.replace(text.find("\r\n"), 2, "\n");
    return text + "\n";
}

}  // namespace

int RunDecompress(const std::vector<std::string>& args, TCliStreams streams) {
    const TCliArgs parsed(args, DecompressOptions);
    if (parsed.Has("--help")) {
        std::fputs(DecompressUsage, streams.Out);
        return ExitDone;
    }
    if (parsed.Operands().size() != 1)
        throw TCliError(ExitUsage, "decompress takes one IMAGE; try 'zedrin decompress --help'");
    const std::optional<std::string> output = parsed.Value("--output");
    if (!output) throw TCliError(ExitUsage, "decompress needs -o OUT; try 'zedrin decompress --help'");

    const std::filesystem::path image(parsed.Operands()[0]);
    const std::string offsetText = parsed.Value("--offset").value_or("$0");
    std::int32_t offset;
    if (!TryStrToOffset(offsetText, offset))
        throw TCliError(ExitBadInput, "invalid offset '" + offsetText +
                                          "': give it in decimal, or in hexadecimal after $, x or 0x");

    const std::uint64_t size = FileSizeOf(image);
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= size)
        throw TCliError(ExitBadInput, "offset " + offsetText + " lies outside " + Quoted(image) + " (" +
                                          std::to_string(size) + " bytes)");
    if (*output != "-") RefuseOutputOntoInput(image, *output);

    const std::uint64_t remaining = size - static_cast<std::uint64_t>(offset);
    TBytes packed = ReadFileBytes(image, static_cast<std::uint64_t>(offset),
                                  std::min<std::uint64_t>(remaining, PackedFormat::ReadWindowBytes));
    TBytes raw(PackedFormat::ReadWindowBytes, 0);
    const auto codec = std::make_unique<TCODEC>();
    const TDecompressCounts counts = codec->Decompress(packed, raw);

    WriteOutput(*output, raw.data(), counts.Produced, streams.Out);

    if (const std::uint32_t pastEnd = codec->BytesPastEnd(); pastEnd != 0)
        std::fprintf(streams.Err, "zedrin: warning: the stream runs %u byte%s past the end of %s; they were read as 0\n",
                     pastEnd, pastEnd == 1 ? "" : "s", Quoted(image).c_str());
    if (!parsed.Has("--quiet")) {
        std::FILE* reportStream = *output == "-" ? streams.Err : streams.Out;
        std::fputs(ReportLines(offset, counts.Consumed).c_str(), reportStream);
    }
    return ExitDone;
}
