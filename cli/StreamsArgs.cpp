/*
 * Declares the IMAGE operand and repeated -s offsets, reads every parsed offset's window in one
 * pass, then runs a subcommand on each offset. With one offset any error ends the command; with
 * several, refusals are reported and the rest go on.
 */
#include "StreamsArgs.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <set>

#include "ExitStatus.h"
#include "OffsetErrors.h"

void AddStreamsArgs(CLI::App& command, TStreamsArgs& args) {
    command.add_option("IMAGE", args.Image, "the file that holds the streams ('-': standard input)")
        ->type_name("")
        ->required();
    command
        .add_option("-s,--offset", args.Offsets,
                    "where a stream begins: decimal, or hexadecimal after $, x or 0x (default $0); "
                    "give it again for more streams")
        ->type_name("OFFSET")
        ->allow_extra_args(false);
}

std::map<std::int32_t, TBytes> ReadOffsetWindows(TInputFile& input,
                                                 const std::vector<TOffsetArgument>& offsets) {
    // The set drops duplicate offsets and sorts them, so each window is read once however often
    // its offset is given. Offsets that failed to parse have no Offset and are refused later, in
    // RunEachOffset.
    std::set<std::int32_t> valid;
    for (const TOffsetArgument& offset : offsets)
        if (offset.Offset) valid.insert(*offset.Offset);
    return ReadWindows(input, valid);
}

int RunEachOffset(const std::vector<TOffsetArgument>& offsets, const std::map<std::int32_t, TBytes>& windows,
                  const TInputFile& input, std::FILE* err,
                  const std::function<void(std::int32_t offset, const TBytes& window)>& run) {
    const bool batch = offsets.size() > 1;
    int status = ExitDone;
    for (const TOffsetArgument& offset : offsets) {
        try {
            if (!offset.Offset) throw TCliError(ExitBadInput, offset.Fault);
            const auto window = windows.find(*offset.Offset);
            // No window was read for this offset; the message gives the input's size, or its
            // position where its size is unknown.
            if (window == windows.end())
                throw TCliError(ExitBadInput, OffsetOutsideText(offset.Text, input.Title(),
                                                                input.Size().value_or(input.Position())));
            run(*offset.Offset, window->second);
        } catch (const TCliError& error) {
            // Usage errors are rethrown even in a batch.
            if (!batch || error.Status == ExitUsage) throw;
            std::fprintf(err, "zedrin: %s\n", error.what());
            // Example: one refused offset (1) among good ones (0) ends the batch with status 1.
            status = std::max<int>(status, error.Status);
        }
    }
    return status;
}
