#include <CLI/CLI.hpp>
#include <memory>

#include "PatchFiles.h"
#include "Subcommands.h"

namespace {

constexpr const char* PatchFooter =
    "PATCH is an IPS or a BPS, told by how it begins, whatever its name; every record and action of\n"
    "both is read, as other programs write them. A BPS is refused by an image other than the one it\n"
    "was made for, and where the image it makes is not the one it records. A refused patch writes\n"
    "nothing. The report gives the format and how many bytes of IMAGE changed.";

struct TPatchArgs {
    std::string Image;
    std::string Patch;
    std::string Output;
    bool Quiet = false;
};

int RunPatch(const TPatchArgs& args, TCliStreams streams) {
    if (args.Image == "-" && args.Patch == "-")
        throw TCliError(ExitUsage, "IMAGE and PATCH cannot both be standard input");
    const std::string output = GoesToStandardOutput(args.Output) ? "-" : args.Output;
    RefuseOutputOntoInput(args.Image, output);
    RefuseOutputOntoInput(args.Patch, output);

    TInputFile imageFile(args.Image, streams.In);
    const TBytes image = ReadWholeForPatch(imageFile, "patch");
    TInputFile patchFile(args.Patch, streams.In);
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
        const TPatchFormat format = *PatchFormatOfBytes(patch);
        std::string text = (output == "-" ? std::string("Standard output") : Quoted(output)) + ": " +
                           imageFile.Title() + " with " + PatchHolds(format, patch.size()) + ", " +
                           Plural(ChangedBytes(image, result), "byte") + " changed";
        if (result.size() != image.size())
            text += std::string(result.size() < image.size() ? ", cut to " : ", lengthened to ") +
                    Plural(result.size(), "byte");
        PrintLine(output == "-" ? streams.Err : streams.Out, text);
    }
    return ExitDone;
}

}  // namespace

TCommandRun DefinePatch(CLI::App& command) {
    const auto args = std::make_shared<TPatchArgs>();
    command.footer(PatchFooter);
    command.add_option("IMAGE", args->Image, "the image to patch ('-': standard input)")
        ->type_name("")
        ->required();
    command.add_option("PATCH", args->Patch, "an IPS or BPS patch ('-': standard input)")
        ->type_name("")
        ->required();
    command
        .add_option("-o,--output", args->Output,
                    "the patched image ('-': standard output); not IMAGE or PATCH")
        ->type_name("OUT")
        ->required();
    command.add_flag("-q,--quiet", args->Quiet, "print no report");
    return [args](TCliStreams streams) { return RunPatch(*args, streams); };
}
