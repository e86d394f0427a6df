/*
 * Defines the diff subcommand, which writes an IPS or BPS patch that turns ORIGINAL into CHANGED.
 * The format comes from PATCH's ending or --format, and the output is checked, before either input
 * is opened. Both inputs are then read whole, MakePatch builds the patch, and a refusal from it
 * ends the command as bad input with both inputs named. The report goes to standard error when the
 * patch takes standard output.
 */
#include <CLI/CLI.hpp>
#include <memory>

#include "OutputFile.h"
#include "PatchFiles.h"
#include "Subcommands.h"

namespace {

constexpr const char* DiffFooter =
    "The format comes from PATCH's ending (.ips or .bps, in either case), or from --format, which\n"
    "is needed where PATCH is '-' or ends otherwise. An IPS reaches the first 16 MiB of an image and\n"
    "holds no checksum; a BPS records the CRC-32 of ORIGINAL and of CHANGED, so that it is refused\n"
    "by another image. The report gives the patch's size, how many bytes of ORIGINAL it changes\n"
    "(bytes cut off or added among them) and, for a BPS, both CRC-32s.";

struct TDiffArgs {
    // The two strings are the names the operands carry in help and messages.
    TTwoInputsArgs Files{"ORIGINAL", "CHANGED"};
    std::string Format;
    bool Quiet = false;
};

int RunDiff(const TDiffArgs& args, TCliStreams streams) {
    // Settled first, so an ending that names no format stops the command before any file is
    // opened.
    const TPatchFormat format = PatchFormatFor(args.Files.Output, args.Format, "--format", "diff");
    const std::string output = CheckedOutput(args.Files);

    TInputFile originalFile(args.Files.First, streams.In);
    const TBytes original = ReadWholeForPatch(originalFile, "diff");
    TInputFile changedFile(args.Files.Second, streams.In);
    const TBytes changed = ReadWholeForPatch(changedFile, "diff");
    TBytes patch;
    try {
        patch = MakePatch(format, original, changed);
    } catch (const TPatchError& refusal) {
        // The article follows the format name: "an IPS", "a BPS".
        throw TCliError(ExitBadInput, std::string("cannot make ") +
                                          (format == TPatchFormat::Ips ? "an " : "a ") + FormatName(format) +
                                          " patch of " + originalFile.Title() + " and " +
                                          changedFile.Title() + ": " + refusal.what());
    }
    WriteOutput(output, patch.data(), patch.size(), streams.Out);

    // The report goes to the stream that the patch does not take.
    if (!args.Quiet)
        PrintLine(output == "-" ? streams.Err : streams.Out,
                  PatchMadeReport(format, patch.size(), output, original, changed, originalFile.Title()));
    return ExitDone;
}

}  // namespace

TCommandRun DefineDiff(CLI::App& command) {
    const auto args = std::make_shared<TDiffArgs>();
    command.footer(DiffFooter);
    AddTwoInputsArgs(command, args->Files, "the image as it was", "the image as it is to become", "PATCH",
                     "the patch to write");
    command.add_option("--format", args->Format, "the patch's format, whatever PATCH's ending")
        ->type_name("ips|bps")
        ->check(CLI::IsMember({"ips", "bps"}).description(""));
    command.add_flag("-q,--quiet", args->Quiet, "print no report");
    return [args](TCliStreams streams) { return RunDiff(*args, streams); };
}
