/*
 * Holds the fixed table of subcommands, each with its name, help line and Define function, and a
 * validator that refuses empty option values.
 */
#include "Subcommands.h"

#include <CLI/CLI.hpp>

namespace {

// A new subcommand needs a row here and its Define declared in Subcommands.h; row order is help
// order.
constexpr TSubcommand Table[] = {
    {"decompress", "decode the packed stream at each OFFSET of IMAGE into planar tiles", DefineDecompress},
    {"compress", "code up to 255 tiles, planar or a PNG sheet, as one packed stream", DefineCompress},
    {"convert", "turn planar tiles into a PNG tile sheet and back", DefineConvert},
    {"insert", "put a packed stream into an image where it fits, checked before anything is written",
     DefineInsert},
    {"info", "tell what the stream at each OFFSET of IMAGE holds and which stream rule it breaks",
     DefineInfo},
    {"scan", "list the offsets of IMAGE where a packed stream begins as a coder writes one", DefineScan},
    {"diff", "write the IPS or BPS patch that turns ORIGINAL into CHANGED", DefineDiff},
    {"patch", "apply an IPS or BPS patch to IMAGE; a BPS made for another image is refused", DefinePatch},
};

}  // namespace

std::span<const TSubcommand> Subcommands() { return Table; }

CLI::Validator NonEmptyValue() {
    // CLI11 takes a non-empty returned string as the error and an empty one as a pass.
    return CLI::Validator([](const std::string& value) { return value.empty() ? "an empty value" : ""; }, "");
}
