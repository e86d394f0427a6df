#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "InputFile.h"
#include "OffsetErrors.h"
#include "OffsetText.h"
#include "PackedFormat.h"
#include "Report.h"
#include "SheetArgs.h"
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

constexpr const char* OffsetMark = "{offset}";

struct TDecompressArgs {
    std::string Image;
    std::vector<std::string> Offsets;
    std::string Output;
    std::string Sheet;
    TSheetArgs SheetArgs;
    bool Quiet = false;
};

// The report as it goes to a terminal or a notes file: the window's two lines, each ending in a newline.
std::string ReportLines(std::int32_t offset, std::uint32_t consumed) {
    std::string text = DecompressReport(offset, consumed);
    text.replace(text.find("\r\n"), 2, "\n");
    return text + "\n";
}

// Where the file of the stream at offset goes: OUT itself for a lone offset, otherwise in the
// folder OUT or by the pattern OUT.
class TOutputNames {
public:
    TOutputNames(const std::string& given, bool batch, const char* option, const char* ending)
        : Given(given), Ending(ending) {
        Patterned = given.find(OffsetMark) != std::string::npos;
        std::error_code error;
        const fs::file_status status = fs::status(PathOf(given), error);
        // A batch's folder is made when missing, as scan --extract makes its own.
        InFolder = !Patterned && given != "-" && (fs::is_directory(status) || (batch && !fs::exists(status)));
        if (batch && !Patterned && !InFolder)
            throw TCliError(ExitUsage, std::string("with several offsets, ") + option +
                                           " names a folder or a name with {offset} in it; try 'zedrin "
                                           "decompress --help'");
    }

    void MakeFolder() const {
        if (!InFolder) return;
        std::error_code error;
        fs::create_directories(PathOf(Given), error);
        if (error)
            throw TCliError(ExitFileError,
                            "cannot create the folder " + Quoted(Given) + ": " + error.message());
    }

    std::string For(std::int32_t offset) const {
        const std::string digits = IntToHex(static_cast<std::uint32_t>(offset), 6);
        if (InFolder) return NameOf(PathOf(Given) / (digits + Ending));
        if (!Patterned) return GoesToStandardOutput(Given) ? "-" : Given;
        std::string name = Given;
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

void WriteOne(const TDecompressArgs& args, const TInputFile& input, std::int32_t offset, const TBytes& window,
              const TOutputNames& tileNames, const std::optional<TOutputNames>& sheetNames, bool batch,
              TCliStreams streams) {
    const std::string tilesOut = tileNames.For(offset);
    RefuseOutputOntoInput(args.Image, tilesOut);
    std::string sheetOut;
    if (sheetNames) {
        sheetOut = sheetNames->For(offset);
        RefuseOutputOntoInput(args.Image, sheetOut);
        if (sheetOut == "-" && tilesOut == "-")
            throw TCliError(ExitUsage, "the tiles and the sheet cannot both go to standard output");
        RefuseOneFileTwice(tilesOut, sheetOut, "the tiles and the sheet");
    }

    const TDecodedStream decoded = DecodeFresh(window);
    TBytes sheet;
    if (sheetNames) sheet = WriteTileSheet(decoded.Tiles, SheetOptionsOf(args.SheetArgs));
    std::vector<TOutputData> outputs = {{tilesOut, decoded.Tiles}};
    if (sheetNames) outputs.push_back({sheetOut, sheet});
    WriteOutputs(outputs, streams.Out);

    if (decoded.PastEnd != 0) {
        const std::string where = batch ? " at $" + IntToHex(static_cast<std::uint32_t>(offset), 6) : "";
        std::fprintf(streams.Err,
                     "zedrin: warning: the stream%s runs %s past the end of %s; they were read as 0\n",
                     where.c_str(), Plural(decoded.PastEnd, "byte").c_str(), input.Title().c_str());
    }
    if (!args.Quiet) {
        std::FILE* reportStream = tilesOut == "-" || sheetOut == "-" ? streams.Err : streams.Out;
        std::fputs(ReportLines(offset, decoded.Consumed).c_str(), reportStream);
    }
}

int RunDecompress(TDecompressArgs& args, TCliStreams streams) {
    const bool batch = args.Offsets.size() > 1;
    const TOutputNames tileNames(args.Output, batch, "-o", ".chr");
    std::optional<TOutputNames> sheetNames;
    if (!args.Sheet.empty()) {
        sheetNames.emplace(args.Sheet, batch, "--png", ".png");
        SheetOptionsOf(args.SheetArgs);
    }
    const std::vector<TOffsetArgument> offsets = ParseOffsetArguments(args.Offsets);
    std::set<std::int32_t> valid;
    for (const TOffsetArgument& offset : offsets)
        if (offset.Offset) valid.insert(*offset.Offset);

    int status = ExitDone;
    const auto fail = [&](const TCliError& error) {
        std::fprintf(streams.Err, "zedrin: %s\n", error.what());
        status = std::max<int>(status, error.Status);
    };

    TInputFile input(args.Image, streams.In);
    const std::map<std::int32_t, TBytes> windows = ReadWindows(input, valid);
    const std::uint64_t inputSize = input.Size().value_or(input.Position());
    tileNames.MakeFolder();
    if (sheetNames) sheetNames->MakeFolder();
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        try {
            if (!offsets[i].Offset) throw TCliError(ExitBadInput, offsets[i].Fault);
            const auto window = windows.find(*offsets[i].Offset);
            if (window == windows.end())
                throw TCliError(ExitBadInput, OffsetOutsideText(offsets[i].Text, input.Title(), inputSize));
            WriteOne(args, input, *offsets[i].Offset, window->second, tileNames, sheetNames, batch, streams);
        } catch (const TCliError& error) {
            // Wrong usage is the same for every offset: the batch ends at once.
            if (!batch || error.Status == ExitUsage) throw;
            fail(error);
        } catch (const TSheetError& error) {
            fail(TCliError(ExitBadInput, "cannot make the sheet: " + std::string(error.what())));
        }
    }
    return status;
}

}  // namespace

TCommandRun DefineDecompress(CLI::App& command) {
    const auto args = std::make_shared<TDecompressArgs>();
    command.footer(DecompressFooter);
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
        .add_option("-o,--output", args->Output, "the file for the tiles ('-': standard output); not IMAGE")
        ->type_name("OUT")
        ->required();
    command.add_option("--png", args->Sheet, "also write the tiles as a PNG tile sheet")->type_name("SHEET");
    AddSheetOptions(command, args->SheetArgs, true);
    command.add_flag("-q,--quiet", args->Quiet, "print no report");
    return [args](TCliStreams streams) { return RunDecompress(*args, streams); };
}
