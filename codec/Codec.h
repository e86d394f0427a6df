// The codec as every front end uses it: spans in, results out. Each function checks what it is
// given, so that no caller can make the codec read or write outside it; TCODEC is the engine behind.
#pragma once

#include <cstdint>
#include <span>

#include "Bytes.h"
#include "PackedFormat.h"
#include "RowState.h"

// The stream that begins at the first byte of the data given.
struct TDecodedStream {
    TBytes Tiles;            // planar, 16 bytes a tile
    std::uint32_t Consumed;  // bytes fetched, in whole pairs, as the report counts them
    std::uint32_t Length;    // the stream's exact length in bytes
    std::uint32_t PastEnd;   // bytes of Length beyond the data given, read as 0
    std::uint32_t Segments;  // table headers read

    std::uint32_t TileCount() const {
        return static_cast<std::uint32_t>(Tiles.size() / PackedFormat::TileBytes);
    }
};

// Decodes from rowState, which it leaves as the stream's last row. Only the first read window of
// data (ReadWindowBytes) is read, as the window reads a file.
TDecodedStream DecodeStream(std::span<const std::uint8_t> data, TRowState& rowState);

// Decoded from the row a fresh run of the program starts with, so that the tiles are the same
// whatever was decoded before: what every caller but the window's run wants.
TDecodedStream DecodeAlone(std::span<const std::uint8_t> data);

enum class TPacking {
    Default,   // the window's stream
    Smallest,  // the shortest stream the format allows: other bytes, the same tiles
};

struct TPacked {
    TBytes Stream;
    std::uint32_t Segments;
};

// The whole tiles of tiles (up to 15 bytes after the last one are left out), at most MaxTiles of
// them: more throw std::length_error. The coder leaves rowState as the last row it coded.
TPacked PackTiles(std::span<const std::uint8_t> tiles, TPacking packing, TRowState& rowState);

// Packed from a fresh row state, as a fresh run of the program packs them.
TPacked PackAlone(std::span<const std::uint8_t> tiles, TPacking packing);

// Whether stream, decoded from a fresh row state, is exactly stream.size() bytes long, lies wholly
// in the bytes given and gives back tiles, 16 bytes a tile.
bool StreamGivesBack(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> tiles);

// Whether the default packing of tiles gives exactly stream, byte for byte.
bool PacksBackTo(std::span<const std::uint8_t> tiles, std::span<const std::uint8_t> stream);

// The number of segments of the stream at the first byte of data: its table headers.
std::uint32_t SegmentCount(std::span<const std::uint8_t> data);
