// IMAGE and its -s OFFSET..., as every subcommand that takes streams out of an image declares
// them, and the run of such a subcommand over each offset in turn.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Bytes.h"
#include "InputFile.h"
#include "OffsetArguments.h"

namespace CLI {
class App;
}

struct TStreamsArgs {
    std::string Image;
    std::vector<std::string> Offsets;
};

void AddStreamsArgs(CLI::App& command, TStreamsArgs& args);

// The read window of each offset that could be read, found in one pass over input.
std::map<std::int32_t, TBytes> ReadOffsetWindows(TInputFile& input,
                                                 const std::vector<TOffsetArgument>& offsets);

// Runs each of offsets on its window in turn. A lone offset's error ends the command; in a batch a
// refused offset is said on err and the others go on, but wrong usage, the same for every offset,
// ends it at once. The highest status of the offsets.
int RunEachOffset(const std::vector<TOffsetArgument>& offsets, const std::map<std::int32_t, TBytes>& windows,
                  const TInputFile& input, std::FILE* err,
                  const std::function<void(std::int32_t offset, const TBytes& window)>& run);
