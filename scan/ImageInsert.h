// Putting a new packed stream into an image in place of the stream at an offset, checked as a user
// who cannot see inside the image needs it checked: the new stream fits its room, it keeps the tile
// count the game reads there, and the new image decodes at the offset to exactly the new tiles. Every
// front end inserts through this, so that each refuses the same things with the same words.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "Bytes.h"
#include "StreamRules.h"

// The new stream and the tiles it must give back.
struct TNewStream {
    TBytes Stream;
    TBytes Tiles;            // planar, 16 bytes a tile
    std::uint64_t Rest = 0;  // bytes given after the stream's end, left out

    std::uint32_t TileCount() const { return static_cast<std::uint32_t>(Tiles.size() / 16); }
};

// How messages name what they are about: the caller's names, so that a refusal reads as the
// caller's own.
struct TInsertNames {
    std::string Image = "the image";     // 'game.nes'
    std::string New = "the new stream";  // 'edited.png'
    std::string Offset;                  // as the user gave it; empty: $XXXXXX
    std::string CountOption;             // what lets the tile count change ("--new-count")
};

struct TInsertOptions {
    std::optional<std::uint64_t> Room;  // bytes the new stream may take; default the old stream's length
    std::optional<std::uint8_t> Fill;   // for the room's bytes after the new stream
    bool NewCount = false;              // the new stream may hold another tile count than the old one
    TInsertNames Names;
};

struct TInsertResult {
    TBytes Image;  // the whole new image
    std::uint64_t Offset = 0;
    std::uint64_t Room = 0;  // the room used; Room - stream length bytes after the stream
    std::uint32_t StreamBytes = 0;
    std::uint32_t Tiles = 0;
    bool OldIsStream = false;    // the bytes at the offset kept every rule of the scan
    std::uint32_t OldTiles = 0;  // the tile count they give, stream or not
    TRuleBreak OldBreak;         // the rule they break where they are no stream
};

enum class TInsertRefusal {
    Offset,     // the offset lies outside the image
    Room,       // the room runs past the end of the image
    TooLong,    // the new stream does not fit the room
    TileCount,  // the new stream holds another tile count than the one it replaces
    Decoding,   // the new image would not decode to the new tiles
    CutShort,   // the stream given ends before its own end
    TooMany,    // more tiles than a stream carries
};

// Nothing was written. The text is whole, names included, as the command line prints it.
class TInsertError : public std::runtime_error {
public:
    TInsertError(TInsertRefusal kind, const std::string& message) : std::runtime_error(message), Kind(kind) {}
    TInsertRefusal Kind;
};

// A packed stream as given: it must end within bytes (else CutShort, naming title); bytes after its
// end are counted in Rest and left out.
TNewStream NewStreamOfBytes(std::span<const std::uint8_t> bytes, const std::string& title);

// Tiles packed as Compress packs them: 16 bytes a tile, at most 255 (else TooMany, naming title).
TNewStream NewStreamOfTiles(std::span<const std::uint8_t> tiles, const std::string& title);

// The image with fresh in place at offset; throws TInsertError when it may not be written.
TInsertResult InsertStream(std::span<const std::uint8_t> image, std::uint64_t offset, const TNewStream& fresh,
                           const TInsertOptions& options);
// The same, with the new image written over image itself rather than a copy of it, so that a
// large image is never held twice.
TInsertResult InsertStream(TBytes&& image, std::uint64_t offset, const TNewStream& fresh,
                           const TInsertOptions& options);

// Refuses (Offset) an offset at or past the end of an image of imageSize bytes, as InsertStream
// does, for a caller that would check it before it reads the new stream.
void CheckInsertOffset(std::uint64_t imageSize, std::uint64_t offset, const TInsertNames& names);
