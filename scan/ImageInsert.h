// Putting a new packed stream into an image in place of the stream at an offset, checked as a user
// who cannot see inside the image needs it checked: what PACKED is (a stream, planar tiles or a tile
// sheet) and how a sheet that lost its record of its layout is read, the new stream fits its room,
// the room reaches into no other stream, it keeps the tile count the game reads there, and the new
// image decodes at the offset to exactly the new tiles. Every front end inserts through this, so
// that each refuses the same things with the same words; a front end turns its arguments into these
// options and the result into its output, and decides nothing of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "Bytes.h"
#include "PngSheet.h"
#include "StreamRules.h"

// The new stream and the tiles it must give back.
struct TNewStream {
    TBytes Stream;           // the default cut where it was packed from tiles
    TBytes Tiles;            // planar, 16 bytes a tile
    std::uint64_t Rest = 0;  // bytes given after the stream's end, or after the last whole tile, left out
    bool Packed = false;     // packed here from tiles, so that the smallest form may be taken instead

    std::uint32_t TileCount() const { return static_cast<std::uint32_t>(Tiles.size() / 16); }
};

// How messages name what they are about: the caller's names, so that a refusal reads as the
// caller's own.
struct TInsertNames {
    std::string Image = "the image";     // 'game.nes'
    std::string New = "the new stream";  // 'edited.png'
    std::string Offset;                  // as the user gave it; empty: $XXXXXX
    // A sheet's own fault after the name of PACKED ("'x.png': not a PNG: ..."), as the command line
    // words a file's faults; the module gives the reason alone.
    bool NewBeforeSheetFaults = true;
    std::string CountOption;        // what lets the tile count change ("--new-count")
    std::string OverStreamsOption;  // what lets the room reach into other streams ("--over-streams")
    std::string SmallestOption;     // what asks for the smallest form ("--smallest")
    // How a layout is asked for: LayoutBefore + "8x16" + LayoutAfter ("--layout 8x16").
    std::string LayoutBefore = "--layout ";
    std::string LayoutAfter;
};

struct TInsertOptions {
    std::optional<std::uint64_t> Room;  // bytes the new stream may take; default the old stream's length
    std::optional<std::uint8_t> Fill;   // for the room's bytes after the new stream
    bool NewCount = false;              // the new stream may hold another tile count than the old one
    bool Smallest = false;              // tiles packed in the smallest form, not the default cut
    bool OverStreams = false;           // the room may reach into streams that the scan lists
    TSheetOptions Sheet;                // how a sheet given as PACKED is read
    TInsertNames Names;
};

struct TInsertResult {
    TBytes Image;  // the whole new image; the image given, byte for byte, where Unchanged
    std::uint64_t Offset = 0;
    std::uint64_t Room = 0;  // the room used; Room - stream length bytes after the stream
    std::uint32_t StreamBytes = 0;
    std::uint32_t Tiles = 0;
    bool OldIsStream = false;    // the bytes at the offset kept every rule of the scan
    std::uint32_t OldTiles = 0;  // the tile count they give, stream or not
    TRuleBreak OldBreak;         // the rule they break where they are no stream
    // The new tiles are those the bytes at the offset give already: nothing needs writing, and
    // nothing was, so that an unedited round trip changes no byte.
    bool Unchanged = false;
    bool Smallest = false;                        // written in the smallest form
    std::optional<std::uint64_t> DefaultTooLong;  // ... because the default cut was this many bytes too long
    // What the caller should be told beside the result ("'x.chr' has 3 bytes after its last whole
    // tile, left out of the stream"), without "note: ".
    std::vector<std::string> Notes;
};

enum class TInsertRefusal {
    Offset,       // the offset lies outside the image
    Room,         // the room runs past the end of the image
    TooLong,      // the new stream does not fit the room
    TileCount,    // the new stream holds another tile count than the one it replaces
    Decoding,     // the new image would not decode to the new tiles
    CutShort,     // the stream given ends before its own end
    TooMany,      // more tiles than a stream carries
    NotPng,       // PACKED shows a PNG damaged in transfer, or is named as a PNG and is none
    Sheet,        // a sheet that cannot be read
    Layout,       // a sheet that records no layout, where the two layouts give other tiles
    OtherStream,  // the room reaches into another stream
    Smallest,     // the smallest form asked for a stream given as it is
};

// Nothing was written. The text is whole, names included, as the command line prints it.
class TInsertError : public std::runtime_error {
public:
    TInsertError(TInsertRefusal kind, const std::string& message) : std::runtime_error(message), Kind(kind) {}
    TInsertRefusal Kind;
};

enum class TPackedKind {
    Stream,  // a packed stream, written as it is
    Tiles,   // planar tiles, 16 bytes a tile, packed here
    Sheet,   // a PNG tile sheet, read and packed here
};

// PACKED as a front end has it in memory.
struct TPackedInput {
    TPackedKind Kind = TPackedKind::Stream;
    std::span<const std::uint8_t> Bytes;  // a stream's bytes up to its end at least, the tiles, or the PNG
    bool GoesOn = false;                  // a stream's source holds more bytes than Bytes
};

// What PACKED is, by its first bytes as peek(count) gives them (fewer where it ends; asked for a
// few more at a time, so that a short stream on a pipe is told without waiting for more): a sheet
// where it begins as a PNG, whatever it is called; planar tiles where tilesAsked; else a stream.
// Refuses (NotPng) bytes that begin as a PNG damaged in transfer, and, where namedAsPng, any other
// that is no PNG, rather than take them as tiles or a stream.
TPackedKind PackedKindOf(const std::function<std::span<const std::uint8_t>(std::size_t)>& peek,
                         bool tilesAsked, bool namedAsPng, const std::string& title);

// The refusal of a sheet that cannot be read (TSheetError's text), after title and ": " unless title
// is empty, with a hint where it reads in the 8 x 16 layout and no layout was asked for
// (layoutBefore/After as in TInsertNames).
std::string SheetRefusalText(std::span<const std::uint8_t> png, const TSheetOptions& options,
                             const std::string& title, const std::string& error,
                             const std::string& layoutBefore = "--layout ",
                             const std::string& layoutAfter = "");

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
// The same, for memory the caller owns: the new image is written into image itself and the result's
// Image is left empty. After a refusal image may hold part of the new image.
TInsertResult InsertStreamInPlace(std::span<std::uint8_t> image, std::uint64_t offset,
                                  const TNewStream& fresh, const TInsertOptions& options);

// The image with PACKED in place at offset: PACKED read as its kind says (a sheet that records no
// layout read in the one that the tiles it replaces show), then as InsertStream. Notes say what
// of PACKED was left out.
TInsertResult InsertPacked(std::span<const std::uint8_t> image, std::uint64_t offset,
                           const TPackedInput& packed, const TInsertOptions& options);
// The same, writing the new image over the one given, so that a large image is never held twice.
TInsertResult InsertPacked(TBytes&& image, std::uint64_t offset, const TPackedInput& packed,
                           const TInsertOptions& options);
// The same, into memory the caller owns, as InsertStreamInPlace writes it.
TInsertResult InsertPackedInPlace(std::span<std::uint8_t> image, std::uint64_t offset,
                                  const TPackedInput& packed, const TInsertOptions& options);

// The report of an insert, as every front end gives it: "Inserted 312 bytes, 40 tiles, at $000400 -
// $000537 of 'game.nes'; room 320 bytes, 8 bytes after it set to $FF", or where nothing changed
// "Nothing to insert: ... already; 'game.nes' is left as it was". output names where the new image
// went where that is not the image itself (as "'new.nes'" or "standard output").
std::string InsertReport(const TInsertResult& result, const TInsertOptions& options,
                         const std::optional<std::string>& output = std::nullopt);

// Refuses (Offset) an offset at or past the end of an image of imageSize bytes, as InsertStream
// does, for a caller that would check it before it reads the new stream.
void CheckInsertOffset(std::uint64_t imageSize, std::uint64_t offset, const TInsertNames& names);
