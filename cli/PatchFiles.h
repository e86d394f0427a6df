// What diff, patch and insert --patch share: the format a patch is written in, and the whole of
// an image read for a patch.
#pragma once

#include <string>

#include "InputFile.h"
#include "Patch.h"

namespace CLI {
class App;
}

// The operands of diff and patch: two inputs, either of them standard input but not both, and an
// output that is neither.
struct TTwoInputsArgs {
    const char* FirstName;  // as help and messages name the operands: "ORIGINAL", "CHANGED"
    const char* SecondName;
    std::string First{};
    std::string Second{};
    std::string Output{};
};

// The two operands and -o; firstWhat, secondWhat and outputWhat say what each is ("the image as it
// was"), outputType names -o's value.
void AddTwoInputsArgs(CLI::App& command, TTwoInputsArgs& args, const char* firstWhat, const char* secondWhat,
                      const char* outputType, const char* outputWhat);

// Refuses both inputs on standard input (2) and an output onto either of them (3); the output as
// WriteOutput takes it.
std::string CheckedOutput(const TTwoInputsArgs& args);

// The format that --format (formatWord, empty when not given) or else patchName's ending gives;
// wrong usage where neither does. command names the --help to read.
TPatchFormat PatchFormatFor(const std::string& patchName, const std::string& formatWord, const char* option,
                            const char* command);

// The whole of input, refused (1) past the largest image a patch makes.
TBytes ReadWholeForPatch(TInputFile& input, const char* command);

// "an IPS patch of 23 bytes" and the like, what a report says of a patch.
std::string PatchHolds(TPatchFormat format, std::size_t patchBytes);

// The report line of a patch written to output ("-": standard output) that turns original (as
// originalTitle names it) into changed: its size, the bytes it changes and, of a BPS, both CRC-32s.
std::string PatchMadeReport(TPatchFormat format, std::size_t patchBytes, const std::string& output,
                            std::span<const std::uint8_t> original, std::span<const std::uint8_t> changed,
                            const std::string& originalTitle);
