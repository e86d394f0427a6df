/*
 * Each function builds a new row state locally, so no state carries over between calls.
 */
#include "FreshCoding.h"

TDecodedStream DecodeFresh(std::span<const std::uint8_t> bytes) {
    TRowState rowState = TRowState::Fresh();
    return DecodeStream(bytes, rowState);
}

TPacked PackFresh(std::span<const std::uint8_t> tiles, TPacking packing) {
    TRowState rowState = TRowState::Fresh();
    return PackTiles(tiles, packing, rowState);
}
