#include <CLI/CLI.hpp>
#include <memory>

#include "OffsetText.h"
#include "PackedFormat.h"
#include "Report.h"
#include "Subcommands.h"

namespace {

constexpr const char* DecompressFooter =
    "At most 16383 bytes are read from OFFSET on. The report gives the bytes the stream took and\n"
    "the interval of IMAGE it occupies. It goes to standard output, or to standard error when the\n"
    "tiles do.";

struct TDecompressArgs {
    std::string Image;
    std::string Offset = "$0";
    std::string Output;
    bool Quiet = false;
};

// The report as it goes to a terminal or a notes file: the window's two lines, each ending in a newline.
std::string ReportLines(std::int32_t offset, std::uint32_t consumed) {
    std::string text = DecompressReport(offset, consumed);
    text.replace(text.find("\r\n"), 2, "\n");
    return text + "\n";
}

int RunDecompress(const TDecompressArgs& args, TCliStreams streams) {
    const std::filesystem::path image(args.Image);
    const std::string& offsetText = args.Offset;
    std::int32_t offset;
    if (!TryStrToOffset(offsetText, offset))
        throw TCliError(ExitBadInput, "invalid offset '" + offsetText +
                                          "': give it in decimal, or in hexadecimal after $, x or 0x");

    const std::uint64_t size = FileSizeOf(image);
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= size)
        throw TCliError(ExitBadInput, "offset " + offsetText + " lies outside " + Quoted(image) + " (" +
                                          std::to_string(size) + " bytes)");
    if (args.Output != "-") RefuseOutputOntoInput(image, args.Output);

    const std::uint64_t remaining = size - static_cast<std::uint64_t>(offset);
    TBytes packed = ReadFileBytes(image, static_cast<std::uint64_t>(offset),
                                  std::min<std::uint64_t>(remaining, PackedFormat::ReadWindowBytes));
    TBytes raw(PackedFormat::ReadWindowBytes, 0);
    const auto codec = std::make_unique<TCODEC>();
    const TDecompressCounts counts = codec->Decompress(packed, raw);

    WriteOutput(args.Output, raw.data(), counts.Produced, streams.Out);

    if (const std::uint32_t pastEnd = codec->BytesPastEnd(); pastEnd != 0)
        std::fprintf(streams.Err,
                     "zedrin: warning: the stream runs %u byte%s past the end of %s; they were read as 0\n",
                     pastEnd, pastEnd == 1 ? "" : "s", Quoted(image).c_str());
    if (!args.Quiet) {
        std::FILE* reportStream = args.Output == "-" ? streams.Err : streams.Out;
        std::fputs(ReportLines(offset, counts.Consumed).c_str(), reportStream);
    }
    return ExitDone;
}

}  // namespace

TCommandRun DefineDecompress(CLI::App& command) {
    const auto args = std::make_shared<TDecompressArgs>();
    command.footer(DecompressFooter);
    command.add_option("IMAGE", args->Image, "the file that holds the stream")->type_name("")->required();
    command
        .add_option("-s,--offset", args->Offset,
                    "where the stream begins: decimal, or hexadecimal after $, x or 0x (default $0)")
        ->type_name("OFFSET");
    command
        .add_option("-o,--output", args->Output,
                    "the file for the tiles ('-': standard output); not IMAGE itself")
        ->type_name("OUT")
        ->required();
    command.add_flag("-q,--quiet", args->Quiet, "print no report");
    return [args](TCliStreams streams) { return RunDecompress(*args, streams); };
}
