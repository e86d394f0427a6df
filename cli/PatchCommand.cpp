/*
 * Defines the patch subcommand. It reads IMAGE and PATCH whole, applies the patch, writes the
 * result to OUT and, unless --quiet, prints a one-line report. A patch refusal becomes a bad-input
 * error before anything is written. The report goes to standard error when the result itself went
 * to standard output.
 */
#include <CLI/CLI.hpp>
#include <memory>

#include "OffsetArgument.h"
#include "OffsetText.h"
#include "OutputFile.h"
#include "PatchFiles.h"
#include "Subcommands.h"

namespace {

constexpr const char* PatchFooter =
    "PATCH is an IPS or a BPS, told by how it begins, whatever its name; every record and action of\n"
    "both is read, as other programs write them. A BPS is refused by an image other than the one it\n"
    "was made for, and where the image it makes is not the one it records. A refused patch writes\n"
    "nothing. The report gives the format and how many bytes of IMAGE changed.";

struct TPatchArgs {
    TTwoInputsArgs Files{"IMAGE", "PATCH"};
    bool Quiet = false;
};

int RunPatch(const TPatchArgs& args, TCliStreams streams) {
    // Checked before either input is read, so two standard inputs or an output onto an input end
    // the run without reading.
    const std::string output = CheckedOutput(args.Files);

    TInputFile imageFile(args.Files.First, streams.In);
    const TBytes image = ReadWholeForPatch(imageFile, "patch");
    TInputFile patchFile(args.Files.Second, streams.In);
    const TBytes patch = ReadWholeForPatch(patchFile, "patch");
    TBytes result;
    try {
        result = ApplyPatch(image, patch);
    } catch (const TPatchError& refusal) {
        throw TCliError(ExitBadInput, "cannot apply " + patchFile.Title() + " to " + imageFile.Title() +
                                          ": " + refusal.what());
    }
    WriteOutput(output, result.data(), result.size(), streams.Out);

    if (!args.Quiet) {
        // The format is dereferenced without a check, so this relies on ApplyPatch having accepted
        // patch.
        const TPatchFormat format = *PatchFormatOfBytes(patch);
        std::string text = (output == "-" ? std::string("Standard output") : Quoted(output)) + ": " +
                           imageFile.Title() + " with " + PatchHolds(format, patch.size()) + ", " +
                           CountedNoun(ChangedBytes(image, result), "byte") + " changed";
        // A size change names the new size: a 100-byte image that becomes 80 bytes adds ", cut to
        // " and the counted 80.
        if (result.size() != image.size())
            text += std::string(result.size() < image.size() ? ", cut to " : ", lengthened to ") +
                    CountedNoun(result.size(), "byte");
        PrintLine(output == "-" ? streams.Err : streams.Out, text);
    }
    return ExitDone;
}

}  // namespace

TCommandRun DefinePatch(CLI::App& command) {
    // args is shared with the returned run function, so the values that CLI11 parses into it
    // outlive this call.
    const auto args = std::make_shared<TPatchArgs>();
    command.footer(PatchFooter);
    AddTwoInputsArgs(command, args->Files, "the image to patch", "an IPS or BPS patch", "OUT",
                     "the patched image");
    command.add_flag("-q,--quiet", args->Quiet, "print no report");
    return [args](TCliStreams streams) { return RunPatch(*args, streams); };
}
