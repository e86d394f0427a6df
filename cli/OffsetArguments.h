// The OFFSET operands of the command line, as the window reads an offset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An OFFSET of the command line (ParseOffsetText); one that it refuses is bad input (1).
std::int32_t ParseOffsetArgument(const std::string& text);

// One OFFSET of several -s: the offset, or why it cannot be read.
struct TOffsetArgument {
    std::string Text;
    std::optional<std::int32_t> Offset;
    std::string Fault;
};

// The -s of a command that takes several, "$0" when none is given. In a batch a bad offset is
// reported in its turn and the others go on; a lone one that cannot be read ends the command at
// once, before any file is opened.
std::vector<TOffsetArgument> ParseOffsetArguments(const std::vector<std::string>& texts);
