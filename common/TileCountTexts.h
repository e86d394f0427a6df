// The refusal of more tiles than a command takes, as every front end words it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// "<holder> holds <count>; <limitText> <maxTiles> (<bytes> bytes)", as in "'big.chr' holds 300 whole
// tiles (4800 bytes); a packed stream carries at most 255 (4080 bytes)".
std::string TooManyTilesText(const std::string& holder, const std::string& count, std::uint32_t maxTiles,
                             const char* limitText);

// The count of planar tiles of size bytes: "300 whole tiles (4800 bytes)".
std::string WholeTilesText(std::uint64_t size);

// The refusal of a stream of no tile: "'empty.chr' holds no whole tile (15 bytes); a packed stream
// carries at least 1 (16 bytes)", rest being the bytes it holds, if any.
std::string NoWholeTileText(const std::string& holder, std::uint64_t rest);

// Tiles to pack that hold no whole tile: a stream of none is what an empty input from a failed
// step before would give.
class TNoWholeTileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Refuses (TNoWholeTileError, NoWholeTileText) tiles of size bytes to pack that hold no whole tile.
void CheckSomeWholeTile(std::uint64_t size, const std::string& holder);

// The note of bytes after the last whole tile: "'x.chr' has 3 bytes after its last whole tile, left
// out of the stream".
std::string LeftOutText(const std::string& holder, std::uint64_t rest);

// The refusal of an input that does not begin with the PNG signature though it is named as a PNG,
// or whose start shows a PNG damaged in transfer (damage, as PngSignatureDamage words it; else
// nullptr): "<title> does not begin with the PNG signature: <damage>; copy it again as a binary
// file", or "..., so it is no PNG; nor is it taken as <takenAs>".
std::string NotPngText(const std::string& title, const char* damage, const char* takenAs);
