/*
 * Gathers what the patch-making and patch-applying commands share. That covers declaring the two
 * input operands and -o, checking them before any read, choosing a patch format, reading an input
 * whole under a size cap, and wording the reports. CheckedOutput turns an output that names
 * standard output into "-", which the report functions then test for.
 */
#include "PatchFiles.h"

#include <CLI/CLI.hpp>

#include "Crc32.h"
#include "ExitStatus.h"
#include "OffsetArgument.h"
#include "OffsetText.h"
#include "OutputFile.h"
#include "OutputRefusals.h"

void AddTwoInputsArgs(CLI::App& command, TTwoInputsArgs& args, const char* firstWhat, const char* secondWhat,
                      const char* outputType, const char* outputWhat) {
    // Both operands and -o are required, and an empty type_name keeps a type tag out of the
    // operands' help.
    command.add_option(args.FirstName, args.First, std::string(firstWhat) + " ('-': standard input)")
        ->type_name("")
        ->required();
    command.add_option(args.SecondName, args.Second, std::string(secondWhat) + " ('-': standard input)")
        ->type_name("")
        ->required();
    command
        .add_option("-o,--output", args.Output,
                    std::string(outputWhat) + " ('-': standard output); not " + args.FirstName + " or " +
                        args.SecondName)
        ->type_name(outputType)
        ->required();
}

std::string CheckedOutput(const TTwoInputsArgs& args) {
    if (args.First == "-" && args.Second == "-")
        throw TCliError(ExitUsage, std::string(args.FirstName) + " and " + args.SecondName +
                                       " cannot both be standard input");
    // Turning standard output into "-" here lets RefuseOutputOntoInput skip it and lets callers
    // test only for "-".
    const std::string output = GoesToStandardOutput(args.Output) ? "-" : args.Output;
    RefuseOutputOntoInput(args.First, output);
    RefuseOutputOntoInput(args.Second, output);
    return output;
}

TPatchFormat PatchFormatFor(const std::string& patchName, const std::string& formatWord, const char* option,
                            const char* command) {
    // A given --format word wins, and an unknown word falls to the usage error without trying the
    // name's ending.
    if (!formatWord.empty()) {
        if (const auto format = PatchFormatOfWord(formatWord)) return *format;
    } else if (patchName != "-" && !GoesToStandardOutput(patchName)) {
        if (const auto format = PatchFormatOfName(patchName)) return *format;
    }
    throw TCliError(ExitUsage, "cannot tell from " + Quoted(patchName) + " which patch to write; give " +
                                   option + " ips or " + option + " bps; try 'zedrin " + command +
                                   " --help'");
}

TBytes ReadWholeForPatch(TInputFile& input, const char* command) {
    bool tooBig = false;
    // A tooBig set by ReadBounded makes this throw instead of returning the bytes.
    TBytes bytes = ReadBounded(input, MaxPatchedImageBytes, tooBig);
    if (tooBig)
        throw TCliError(ExitBadInput, input.Title() + " is more than the " +
                                          std::to_string(MaxPatchedImageBytes) + " bytes that " + command +
                                          " takes into memory");
    return bytes;
}

std::string PatchHolds(TPatchFormat format, std::size_t patchBytes) {
    // "an" goes only before IPS; every other format takes "a".
    return std::string(format == TPatchFormat::Ips ? "an " : "a ") + FormatName(format) + " patch of " +
           CountedNoun(patchBytes, "byte");
}

std::string PatchMadeReport(TPatchFormat format, std::size_t patchBytes, const std::string& output,
                            std::span<const std::uint8_t> original, std::span<const std::uint8_t> changed,
                            const std::string& originalTitle) {
    std::string text = (output == "-" ? std::string("Standard output") : Quoted(output)) + ": " +
                       PatchHolds(format, patchBytes) + "; it changes " +
                       CountedNoun(ChangedBytes(original, changed), "byte") + " of " + originalTitle + " (" +
                       CountedNoun(original.size(), "byte") + ")";
    // A size change adds " and cuts it to" or " and lengthens it to" with the new size; for
    // example, 100 bytes becoming 120 lengthens.
    if (changed.size() != original.size())
        text += std::string(changed.size() < original.size() ? " and cuts it to " : " and lengthens it to ") +
                CountedNoun(changed.size(), "byte");
    // Only a BPS report adds CRC-32s, taken over the whole original and changed images.
    if (format == TPatchFormat::Bps)
        text += "; CRC-32 " + CrcText(Crc32(original)) + " of the source, " + CrcText(Crc32(changed)) +
                " of the target";
    return text;
}
