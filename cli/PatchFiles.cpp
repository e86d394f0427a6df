#include "PatchFiles.h"

#include "OffsetText.h"

TPatchFormat PatchFormatFor(const std::string& patchName, const std::string& formatWord, const char* option,
                            const char* command) {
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
    TBytes bytes = ReadBounded(input, MaxPatchedImageBytes, tooBig);
    if (tooBig)
        throw TCliError(ExitBadInput, input.Title() + " is more than the " +
                                          std::to_string(MaxPatchedImageBytes) + " bytes that " + command +
                                          " takes into memory");
    return bytes;
}

std::string PatchHolds(TPatchFormat format, std::size_t patchBytes) {
    return std::string(format == TPatchFormat::Ips ? "an " : "a ") + FormatName(format) + " patch of " +
           Plural(patchBytes, "byte");
}
