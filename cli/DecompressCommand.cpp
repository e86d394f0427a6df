/*
 * Defines the decompress subcommand, which decodes the packed streams at one or more offsets of
 * IMAGE into planar tiles and, with --png, also into tile sheets. RunDecompress decides whether
 * the run is a batch, builds a TOutputNames for the tiles and one for the sheets, parses the
 * offsets, opens the image and reads a window at each offset, then makes any output folders.
 * RunEachOffset then calls WriteOne for each offset. WriteOne settles the file names and refuses
 * collisions, decodes the window, builds the sheet, writes both outputs together and prints the
 * warning and the report. The name checks and the offset parsing come before the image is opened,
 * and the folders are made only after every window has been read.
 */
#include <CLI/CLI.hpp>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "Codec.h"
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
#include "StreamsArgs.h"
#include "Subcommands.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* DecompressFooter =
    "At most 16383 bytes are read from each OFFSET on. With several offsets, OUT (and SHEET) is a\n"
    "folder, made when missing, where each stream's tiles go to a file named by its offset in\n"
    "hexadecimal (004400.chr), or a name with {offset} in it, which is replaced by the same digits.\n"
    "Each decoding starts from the state of a fresh run, so a batch gives what separate runs give.\n"
    "\n"
    "The report gives the bytes the stream took and the interval of IMAGE it occupies. It goes to\n"
    "standard output, or to standard error when the tiles do.";

// Every occurrence in a pattern is replaced by the same six hexadecimal digits.
constexpr const char* OffsetMark = "{offset}";

struct TDecompressArgs {
    TStreamsArgs Streams;
    std::string Output;
    std::string Sheet;
    TSheetArgs SheetArgs;
    bool Quiet = false;
};

// Where the file of the stream at offset goes: OUT itself for a lone offset, otherwise in the
// folder OUT or by the pattern OUT.
class TOutputNames {
public:
    // Decides among three modes. A name containing {offset} is a pattern. An existing folder, or
    // in a batch a missing path, is a folder. Anything else is one file. So with one offset a
    // missing "out" is written as a file, and in a batch an existing regular file is refused as
    // usage.
    TOutputNames(const std::string& given, bool batch, const char* option, const char* ending)
        : Given(given), Ending(ending) {
        Patterned = given.find(OffsetMark) != std::string::npos;
        std::error_code error;
        // The error_code overload keeps a failed lookup from throwing; the error itself is never
        // looked at.
        const fs::file_status status = fs::status(PathOf(given), error);
        // A batch's folder is made when missing, as scan --extract makes its own.
        InFolder = !Patterned && given != "-" && (fs::is_directory(status) || (batch && !fs::exists(status)));
        if (batch && !Patterned && !InFolder)
            throw TCliError(ExitUsage, std::string("with several offsets, ") + option +
                                           " names a folder or a name with {offset} in it; try 'zedrin "
                                           "decompress --help'");
    }

    // Does nothing outside folder mode; create_directories raises no error for a folder that
    // already exists.
    void MakeFolder() const {
        if (!InFolder) return;
        std::error_code error;
        fs::create_directories(PathOf(Given), error);
        if (error)
            throw TCliError(ExitFileError,
                            "cannot create the folder " + Quoted(Given) + ": " + error.message());
    }

    // For offset 0x4400 the digits are "004400". In folder "out" the name is out/004400.chr, and
    // the pattern "s_{offset}.chr" gives "s_004400.chr".
    std::string For(std::int32_t offset) const {
        // The cast relies on offsets that are never negative, since a negative offset is refused
        // when the arguments are read.
        const std::string digits = IntToHex(static_cast<std::uint32_t>(offset), 6);
        if (InFolder) return NameOf(PathOf(Given) / (digits + Ending));
        if (!Patterned) return GoesToStandardOutput(Given) ? "-" : Given;
        std::string name = Given;
        // Each search starts again from the beginning; the loop still ends because the replacing
        // digits never contain the mark.
        for (std::size_t at; (at = name.find(OffsetMark)) != std::string::npos;)
            name.replace(at, std::char_traits<char>::length(OffsetMark), digits);
        return name;
    }

private:
    std::string Given;
    const char* Ending;
    bool Patterned;
    bool InFolder;
};

// Every refusal comes before decoding, and the sheet is built before anything is written. A bad
// sheet or a refused name therefore leaves every output file untouched, and WriteOutputs replaces
// the files only together.
void WriteOne(const TDecompressArgs& args, const TInputFile& input, std::int32_t offset, const TBytes& window,
              const TOutputNames& tileNames, const std::optional<TOutputNames>& sheetNames, bool batch,
              TCliStreams streams) {
    const std::string tilesOut = tileNames.For(offset);
    RefuseOutputOntoInput(args.Streams.Image, tilesOut);
    std::string sheetOut;
    if (sheetNames) {
        sheetOut = sheetNames->For(offset);
        RefuseOutputOntoInput(args.Streams.Image, sheetOut);
        // Two outputs cannot share the one standard output.
        if (sheetOut == "-" && tilesOut == "-")
            throw TCliError(ExitUsage, "the tiles and the sheet cannot both go to standard output");
        RefuseOneFileTwice(tilesOut, sheetOut, "the tiles and the sheet");
    }

    const TDecodedStream decoded = DecodeAlone(window);
    TBytes sheet;
    try {
        if (sheetNames) sheet = WriteTileSheet(decoded.Tiles, SheetOptionsOf(args.SheetArgs));
    } catch (const TSheetError& error) {
        throw TCliError(ExitBadInput, "cannot make the sheet: " + std::string(error.what()));
    }
    std::vector<TOutputData> outputs = {{tilesOut, decoded.Tiles}};
    if (sheetNames) outputs.push_back({sheetOut, sheet});
    WriteOutputs(outputs, streams.Out);

    if (decoded.PastEnd != 0) {
        // In a batch the warning names its stream, for example " at $004400"; a lone stream needs
        // no position.
        const std::string where = batch ? " at $" + IntToHex(static_cast<std::uint32_t>(offset), 6) : "";
        std::fprintf(streams.Err,
                     "zedrin: warning: the stream%s runs %s past the end of %s; they were read as 0\n",
                     where.c_str(), CountedNoun(decoded.PastEnd, "byte").c_str(), input.Title().c_str());
    }
    if (!args.Quiet) {
        // The report moves to standard error whenever either output takes standard output.
        std::FILE* reportStream = tilesOut == "-" || sheetOut == "-" ? streams.Err : streams.Out;
        // The window's two lines, each ending in a newline, as a terminal or a notes file takes them.
        PrintLine(reportStream, DecompressReport(offset, decoded.Consumed, "\n"));
    }
}

int RunDecompress(TDecompressArgs& args, TCliStreams streams) {
    // There is always at least one offset ("$0" when none is given), so a batch means two or more.
    const bool batch = args.Streams.Offsets.size() > 1;
    const TOutputNames tileNames(args.Output, batch, "-o", ".chr");
    std::optional<TOutputNames> sheetNames;
    if (!args.Sheet.empty()) {
        sheetNames.emplace(args.Sheet, batch, "--png", ".png");
        // The result is dropped, so any refusal of the sheet options comes before the offsets are
        // parsed and the image is opened.
        SheetOptionsOf(args.SheetArgs);
    }
    const std::vector<TOffsetArgument> offsets = ParseOffsetArguments(args.Streams.Offsets);
    TInputFile input(args.Streams.Image, streams.In);
    // Keyed by offset, so the same offset given twice shares one window.
    const std::map<std::int32_t, TBytes> windows = ReadOffsetWindows(input, offsets);
    // Made only after the windows are read, so a failed read of the image leaves no new folder
    // behind.
    tileNames.MakeFolder();
    if (sheetNames) sheetNames->MakeFolder();
    // Its result is the command's exit status.
    return RunEachOffset(offsets, windows, input, streams.Err,
                         [&](std::int32_t offset, const TBytes& window) {
                             WriteOne(args, input, offset, window, tileNames, sheetNames, batch, streams);
                         });
}

}  // namespace

TCommandRun DefineDecompress(CLI::App& command) {
    const auto args = std::make_shared<TDecompressArgs>();
    command.footer(DecompressFooter);
    AddStreamsArgs(command, args->Streams);
    command
        .add_option("-o,--output", args->Output, "the file for the tiles ('-': standard output); not IMAGE")
        ->type_name("OUT")
        ->required();
    command.add_option("--png", args->Sheet, "also write the tiles as a PNG tile sheet")->type_name("SHEET");
    AddSheetOptions(command, args->SheetArgs, true);
    command.add_flag("-q,--quiet", args->Quiet, "print no report");
    return [args](TCliStreams streams) { return RunDecompress(*args, streams); };
}
