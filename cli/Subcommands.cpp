#include "Subcommands.h"

namespace {

constexpr TSubcommand Table[] = {
    {"decompress", "decode the packed stream at each OFFSET of IMAGE into planar tiles", DefineDecompress},
    {"compress", "code up to 255 planar tiles as one packed stream", DefineCompress},
};

}  // namespace

std::span<const TSubcommand> Subcommands() { return Table; }
