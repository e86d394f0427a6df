/*
 * Refuses an output that is one file with an input, or two outputs that are one file, before
 * anything is written. "-" is never compared.
 */
#include "OutputRefusals.h"

#include <filesystem>
#include <system_error>

#include "ExitStatus.h"
#include "FileNames.h"
#include "OffsetArgument.h"

namespace fs = std::filesystem;

void RefuseOutputOntoInput(const std::string& input, const std::string& output) {
    if (input == "-" || output == "-") return;
    std::error_code error;
    // With an error code, equivalent gives false on failure, so an output that does not exist yet
    // passes.
    if (fs::equivalent(PathOf(input), PathOf(output), error))
        throw TCliError(ExitFileError,
                        "cannot create " + Quoted(output) + ": it is the input file " + Quoted(input));
}

void RefuseOneFileTwice(const std::string& first, const std::string& second, const char* what) {
    if (first == "-" || second == "-") return;
    std::error_code error;
    // Two names not made yet cannot be equivalent, so their absolute, weakly canonical paths are
    // compared too.
    const bool same = first == second || fs::equivalent(first, second, error) ||
                      fs::weakly_canonical(fs::absolute(first, error), error) ==
                          fs::weakly_canonical(fs::absolute(second, error), error);
    if (same) throw TCliError(ExitUsage, std::string(what) + " cannot both go to " + Quoted(second));
}
