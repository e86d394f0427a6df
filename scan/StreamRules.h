// The rules that tell a packed stream written by a coder from bytes that merely decode: a candidate
// is read from its first byte as the decoder reads it, and the first rule it breaks is kept.
//
//   1 the tile count is at least the least number of tiles asked for
//   2 tile 0 opens with a table header
//   3 the first row is coded, not a repeat of whatever ran before the stream
//   4 each colour's header entry names exactly the colours that follow it in the segment's rows
//   5 a colour with three successors has in slot 0 one that follows it at least as often as each other
//   6 no coded row equals the row before it, except the first row of a segment
//   7 the bits after the stream's last bit, to the end of its byte, are 0
//   8 no bit of the stream lies past the end of the data
//
// Rows are read without the codec's PrevRow: a stream that keeps rule 3 never looks at what ran
// before it, and the scan checks candidates on several threads at once.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "Bytes.h"
#include "PackedFormat.h"

// The fewest tiles of a stream that the scan lists unless asked otherwise: fewer are mostly chance.
inline constexpr std::uint32_t DefaultMinTiles = 4;

// Where a stream breaks the first rule it breaks, and what a person needs to see why.
struct TRuleBreak {
    std::uint8_t Rule = 0;        // 1-8; 0 when the stream keeps every rule
    std::uint32_t Tile = 0;       // rules 4-6: the tile whose reading showed the break
    std::uint8_t Row = 0;         // rule 6 and the repeats of rule 4
    std::uint32_t FirstTile = 0;  // rules 4 and 5: the segment's tiles, FirstTile to Tile
    std::uint8_t Color = 0;       // rules 4 and 5
    std::uint8_t Declared = 0;    // rule 4: colour sets, bit d for colour d
    std::uint8_t Occurring = 0;
    std::uint8_t Slot0Color = 0;  // rule 5: the colour in slot 0 and one seen after Colour more often
    std::uint8_t OtherColor = 0;
    std::uint16_t Slot0Count = 0;
    std::uint16_t OtherCount = 0;
};

struct TStreamFacts {
    std::uint32_t Tiles = 0;     // the tile count the stream gives
    std::uint32_t Segments = 0;  // table headers read
    std::uint32_t Length = 0;    // the bytes that hold the bits read, as TCODEC::StreamLength
    std::uint32_t Consumed = 0;  // the bytes the decoder fetches, two at a time
    bool PastEnd = false;        // some bit of the stream lay beyond the data and read as 0
    TRuleBreak Break;
};

enum class TReadDepth {
    UntilBroken,  // stop at the first rule broken: the scan's way, where most offsets fail in a few bits
    Whole,        // read every tile whatever breaks, for the whole facts of one stream
};

// One row of 8 pixels, 2 bits each, pixel 0 in the top bits.
using TRowBits = std::uint16_t;
using TStreamRows = std::array<TRowBits, 8 * PackedFormat::MaxTiles>;  // row r of tile t at 8 t + r

// Reads the candidate that begins at data[0]; the data after the read window (16383 bytes) and
// past the end are read as 0 bytes. rows, when given, receives every row read; a repeat of the
// row before the stream takes colour 3, as the decoder writes out its row of no colour.
TStreamFacts CheckStream(std::span<const std::uint8_t> data, std::uint32_t minTiles, TReadDepth depth,
                         TStreamRows* rows = nullptr);

// The rows of tileCount tiles as planar tiles, 16 bytes a tile.
TBytes PlanarTiles(const TStreamRows& rows, std::uint32_t tileCount);
