/*
 * Words the tile-count refusals and notes the front ends show. Every count of tiles is shown with
 * its bytes, derived from PackedFormat::TileBytes.
 */
#include "TileCountTexts.h"

#include "OffsetText.h"
#include "PackedFormat.h"

std::string TooManyTilesText(const std::string& holder, const std::string& count, std::uint32_t maxTiles,
                             const char* limitText) {
    // maxTiles is widened to 64 bits before the multiplication, so the byte figure cannot wrap.
    return holder + " holds " + count + "; " + limitText + " " + std::to_string(maxTiles) + " (" +
           std::to_string(std::uint64_t{maxTiles} * PackedFormat::TileBytes) + " bytes)";
}

std::string WholeTilesText(std::uint64_t size) {
    // Bytes that fill no tile are dropped from both the tile count and the byte count.
    return CountedNoun(size / PackedFormat::TileBytes, "whole tile") + " (" +
           std::to_string(size - size % PackedFormat::TileBytes) + " bytes)";
}

std::string NoWholeTileText(const std::string& holder, std::uint64_t rest) {
    // A rest of zero leaves out the byte note, giving just "no whole tile".
    const std::string count = "no whole tile" + (rest != 0 ? " (" + CountedNoun(rest, "byte") + ")" : "");
    // Reuses the too-many wording with a bound of 1 and "at least", so the refusal names one
    // tile's bytes.
    return TooManyTilesText(holder, count, 1, "a packed stream carries at least");
}

void CheckSomeWholeTile(std::uint64_t size, const std::string& holder) {
    // Any size below one tile is refused, and the bytes it holds go into the message as rest.
    if (size < PackedFormat::TileBytes) throw TNoWholeTileError(NoWholeTileText(holder, size));
}

std::string LeftOutText(const std::string& holder, std::uint64_t rest) {
    return holder + " has " + CountedNoun(rest, "byte") +
           " after its last whole tile, left out of the stream";
}

std::string NotPngText(const std::string& title, const char* damage, const char* takenAs) {
    // A non-null damage means a PNG damaged in transfer; without it the input is no PNG, and the
    // reading it was not given either is named.
    return title + " does not begin with the PNG signature" +
           (damage ? std::string(": ") + damage + "; copy it again as a binary file"
                   : std::string(", so it is no PNG; nor is it taken as ") + takenAs);
}
