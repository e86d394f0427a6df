/*
 * Words the refusal of too many tiles and the count of whole tiles, each paired with its bytes
 * through PackedFormat::TileBytes.
 */
#include "TileLimit.h"

#include "OffsetText.h"
#include "PackedFormat.h"

std::string TooManyTilesText(const std::string& holder, const std::string& count, std::uint32_t maxTiles,
                             const char* limitText) {
    // maxTiles is widened to 64 bits before the multiplication, so the byte figure cannot wrap.
    return holder + " holds " + count + "; " + limitText + " " + std::to_string(maxTiles) + " (" +
           std::to_string(std::uint64_t{maxTiles} * PackedFormat::TileBytes) + " bytes)";
}

std::string WholeTilesText(std::uint64_t size) {
    return Plural(size / PackedFormat::TileBytes, "whole tile") + " (" +
           std::to_string(size - size % PackedFormat::TileBytes) + " bytes)";
}
