/*
 * Puts a new packed stream into a game image at an offset, in place of the bytes already there.
 * The input is a packed stream, planar tiles or a PNG tile sheet, and PackedKindOf tells which
 * from its first bytes. NewStreamOfBytes, or NewStreamOfTiles (after SheetTiles for a sheet),
 * turns it into a TNewStream, and InsertPackedInPlace hands that to InsertStreamInPlace. That
 * function sizes the room, chooses between the old bytes, the default packing and the smallest
 * one, refuses on any conflict, then writes and decodes the result again. The InsertStream and
 * InsertPacked overloads run the in-place ones on an owned copy, and every refusal throws
 * TInsertError with a TInsertRefusal kind.
 */
#include "ImageInsert.h"

#include <algorithm>
#include <vector>

#include "Codec.h"
#include "OffsetErrors.h"
#include "OffsetText.h"
#include "PackedFormat.h"
#include "StreamScanner.h"
#include "TileCountTexts.h"

namespace {

// The length of the PNG file signature.
constexpr std::size_t SignatureBytes = 8;
// The longest damaged signature that PngSignatureDamage tells: line ends made CR LF add four bytes.
constexpr std::size_t DamagedSignatureBytes = SignatureBytes + 4;

// Only the Stream part of PackAlone's result is kept.
TBytes Packed(std::span<const std::uint8_t> tiles, TPacking packing) {
    return PackAlone(tiles, packing).Stream;
}

std::string Tiles(std::uint64_t count) { return CountedNoun(count, "tile"); }

// Puts LayoutBefore and LayoutAfter around the layout name, so a message names the option the way
// the caller spells it.
std::string LayoutText(const TInsertNames& names, const char* layout) {
    return names.LayoutBefore + layout + names.LayoutAfter;
}

// options is taken by value, so the caller's options stay as they were; the copy reads in the
// chosen layout and is marked as given.
TSheetOptions InLayout(TSheetOptions options, bool tall) {
    options.Layout8x16 = tall;
    options.LayoutGiven = true;
    return options;
}

// Counts the whole tiles, at the same index, that are byte for byte equal in both spans, over
// their common length only. With 16-byte tiles, 48 bytes against 40 bytes compare tiles 0 and 1:
// at 32 the loop stops, since 48 > 40.
std::size_t TilesInPlace(std::span<const std::uint8_t> tiles, std::span<const std::uint8_t> old) {
    const std::size_t common = std::min(tiles.size(), old.size());
    std::size_t same = 0;
    for (std::size_t at = 0; at + PackedFormat::TileBytes <= common; at += PackedFormat::TileBytes)
        same +=
            std::equal(tiles.begin() + at, tiles.begin() + at + PackedFormat::TileBytes, old.begin() + at);
    return same;
}

// A sheet that says nothing of its layout is read in the 8 x 8 one unless the tiles it replaces
// show otherwise: as most tiles of an edit are left as they were, the reading in which more of them
// come back in place is the one it was written in. Taking 8 x 8 where it was 8 x 16 would scramble
// every tile pair, so where the two readings differ and the old tiles do not favour 8 x 8, the
// layout must be given.
TBytes SheetTiles(std::span<const std::uint8_t> png, const TInsertOptions& options,
                  std::span<const std::uint8_t> oldTiles, const std::string& at) {
    const TInsertNames& names = options.Names;
    bool layoutRecorded = false;
    TBytes flat;
    try {
        flat = ReadTileSheet(png, options.Sheet, MaxSheetTiles, &layoutRecorded);
    } catch (const TSheetError& error) {
        // The new input's name leads the text only when NewBeforeSheetFaults asks for it, and
        // SheetRefusalText adds the 8 x 16 hint when no layout was given.
        throw TInsertError(TInsertRefusal::Sheet,
                           SheetRefusalText(png, options.Sheet, names.NewBeforeSheetFaults ? names.New : "",
                                            error.what(), names.LayoutBefore, names.LayoutAfter));
    }
    // When the sheet records its layout or the caller gives one, there is no choice left to weigh.
    if (layoutRecorded || options.Sheet.LayoutGiven) return flat;
    TBytes tall;
    try {
        // This second reading, in 8 x 16, is made only to compare the two; its layout flag is not
        // asked for.
        tall = ReadTileSheet(png, InLayout(options.Sheet, true), MaxSheetTiles);
    } catch (const TSheetError&) {
        return flat;  // no sheet of that layout (an odd number of rows): 8 x 8 is the only reading
    }
    // When both readings give the same tiles, the layout makes no difference.
    if (tall == flat) return flat;
    // For example, with old tiles where the 8 x 8 reading puts 3 back in place and the 8 x 16
    // reading puts 9, the first throw below refuses and names the 8x16 option.
    const std::size_t flatInPlace = TilesInPlace(flat, oldTiles), tallInPlace = TilesInPlace(tall, oldTiles);
    const std::string unsaid =
        names.New + " records no layout (its text chunks are gone, as some paint programs drop them), and ";
    if (tallInPlace > flatInPlace)
        throw TInsertError(TInsertRefusal::Layout,
                           unsaid + Tiles(tallInPlace) + " of the stream at " + at +
                               " come back in place when it is read in the 8 x 16 layout, against " +
                               std::to_string(flatInPlace) + " in the 8 x 8 one: give " +
                               LayoutText(names, "8x16") + ", or " + LayoutText(names, "8x8") +
                               " to take it as 8 x 8 all the same");
    if (tallInPlace == flatInPlace)
        throw TInsertError(TInsertRefusal::Layout,
                           unsaid +
                               "it gives other tiles in the 8 x 16 layout than in the 8 x 8 one, while " +
                               Tiles(flatInPlace) + " of the stream at " + at +
                               " come back in place either way: give " + LayoutText(names, "8x8") + " or " +
                               LayoutText(names, "8x16") + ", as it was written; nothing was written");
    // Only flatInPlace > tallInPlace reaches here, so 8 x 8 is taken without being asked for.
    return flat;
}

// The streams that the scan lists at its default least tile count, other than the one at offset,
// whose bytes the room [offset, offset + room) reaches into.
void RefuseRoomOverStreams(std::span<const std::uint8_t> image, std::uint64_t offset, std::uint64_t oldLength,
                           std::uint64_t room, const TInsertOptions& options, const std::string& at) {
    // There is nothing to check when the caller allows writing over streams or when the room is
    // empty.
    if (options.OverStreams || room == 0) return;
    TScanOptions scan;
    // A stream that begins before the offset reaches into the room only from within a read window.
    scan.From = offset >= PackedFormat::ReadWindowBytes ? offset - PackedFormat::ReadWindowBytes + 1 : 0;
    scan.To = offset + room;
    // Only the first stream found is reported, because the throw ends the loop.
    for (const TFoundStream& found : ScanImage(image, scan)) {
        // Skips the stream being replaced and any stream that ends at or before the offset, since
        // neither can reach into the room.
        if (found.Offset == offset || found.Offset + found.Facts.Length <= offset) continue;
        // Two streams that share bytes cannot both be the game's; the user may know which is.
        const bool shares = found.Offset < offset + oldLength;
        // The hint naming the override is added only when the caller has such an option.
        const std::string tail = options.Names.OverStreamsOption.empty()
                                     ? std::string()
                                     : " (" + options.Names.OverStreamsOption + " writes over it)";
        throw TInsertError(TInsertRefusal::OtherStream,
                           "the room of " + CountedNoun(room, "byte") + " at " + at +
                               " reaches into the stream at " + OffsetHex(found.Offset) + " (" +
                               Tiles(found.Facts.Tiles) + ", " + CountedNoun(found.Facts.Length, "byte") +
                               ") that zedrin scan lists in " + options.Names.Image +
                               (shares ? ", and which shares bytes with the stream at " + at +
                                             ": the bytes of one of the two are there by chance"
                                       : std::string()) +
                               "; nothing was written" + tail);
    }
}

}  // namespace

// Decides what the new input is from its first bytes, read through peek, which gives up to count
// bytes from the start. Each round asks for one byte more while the bytes so far agree with the
// PNG signature. The loop stops with a sheet once LooksLikePng accepts the bytes, and otherwise
// breaks when they disagree with the signature or run out. Input that is not a PNG is planar tiles
// when tilesAsked, and a packed stream otherwise.
TPackedKind PackedKindOf(const std::function<std::span<const std::uint8_t>(std::size_t)>& peek,
                         bool tilesAsked, bool namedAsPng, const std::string& title) {
    for (std::size_t count = 1;; ++count) {
        const std::span<const std::uint8_t> start = peek(count);
        if (LooksLikePng(start)) return TPackedKind::Sheet;
        if (!AgreesWithPngSignature(start) || start.size() < count) break;
    }
    // A first byte that looks like the start of a signature gets one more check, so a signature
    // damaged in transfer is refused as a broken PNG instead of being read as tiles or a stream.
    if (const std::span<const std::uint8_t> start = peek(1);
        !start.empty() && (start[0] == 0x89 || start[0] == 0x09)) {
        // The first byte of a signature, or that byte with its top bit cleared by a 7-bit transfer.
        if (const char* damage = PngSignatureDamage(peek(DamagedSignatureBytes)))
            throw TInsertError(TInsertRefusal::NotPng, NotPngText(title, damage, ""));
    }
    // An input named as a PNG that is not one is refused, and the text says what it would have
    // been read as.
    if (namedAsPng)
        throw TInsertError(TInsertRefusal::NotPng,
                           NotPngText(title, nullptr, tilesAsked ? "planar tiles" : "a packed stream"));
    return tilesAsked ? TPackedKind::Tiles : TPackedKind::Stream;
}

// Prefixes the error with title when title is not empty. When the layout was taken by default, it
// also tries an 8 x 16 reading; if that succeeds, the text adds its tile count and the option to
// give. A failing second reading adds nothing.
std::string SheetRefusalText(std::span<const std::uint8_t> png, const TSheetOptions& options,
                             const std::string& title, const std::string& error,
                             const std::string& layoutBefore, const std::string& layoutAfter) {
    std::string text = title.empty() ? error : title + ": " + error;
    if (options.LayoutGiven) return text;
    // A sheet that the 8 x 8 layout, taken because nothing said otherwise, cannot read may be one of
    // the 8 x 16 layout that lost its record of it.
    try {
        const std::size_t tiles =
            ReadTileSheet(png, InLayout(options, true), MaxSheetTiles).size() / PackedFormat::TileBytes;
        text += "; in the 8 x 16 layout it reads as a sheet of " + Tiles(tiles) + ": give " + layoutBefore +
                "8x16" + layoutAfter + " if it was written so";
    } catch (const TSheetError&) {
    }
    return text;
}

// Reads the stream that the bytes begin with, and Rest counts the bytes after it. For example, 100
// bytes whose stream decodes to 60 give a 60-byte Stream and a Rest of 40. A stream that needs
// bytes past the end is refused.
TNewStream NewStreamOfBytes(std::span<const std::uint8_t> bytes, const std::string& title) {
    const TDecodedStream decoded = DecodeAlone(bytes);
    if (decoded.PastEnd != 0)
        throw TInsertError(TInsertRefusal::CutShort,
                           title + " ends " + CountedNoun(decoded.PastEnd, "byte") +
                               " before the stream it begins with; nothing was written");
    TNewStream fresh;
    fresh.Stream.assign(bytes.begin(), bytes.begin() + decoded.Length);
    fresh.Tiles = decoded.Tiles;
    fresh.Rest = bytes.size() - decoded.Length;
    return fresh;
}

// Only whole tiles are taken: with 16-byte tiles, 40 bytes make 2 tiles, packed in the default
// form, with a Rest of 8. The tile count is checked before anything is copied.
TNewStream NewStreamOfTiles(std::span<const std::uint8_t> tiles, const std::string& title) {
    const std::size_t count = tiles.size() / PackedFormat::TileBytes;
    if (count > PackedFormat::MaxTiles)
        throw TInsertError(TInsertRefusal::TooMany,
                           TooManyTilesText(title, WholeTilesText(tiles.size()), PackedFormat::MaxTiles,
                                            "a packed stream carries at most"));
    TNewStream fresh;
    fresh.Tiles.assign(tiles.begin(),
                       tiles.begin() + static_cast<std::ptrdiff_t>(count * PackedFormat::TileBytes));
    fresh.Stream = Packed(fresh.Tiles, TPacking::Default);
    fresh.Rest = tiles.size() - fresh.Tiles.size();
    // Packed marks a stream made here from tiles, and only such a stream can be repacked in the
    // smallest form by InsertStreamInPlace.
    fresh.Packed = true;
    return fresh;
}

// Builds the one-line report of a result. An unchanged image gets its own sentence; otherwise the
// report names the bytes written, the packing form and what became of the room after the stream.
std::string InsertReport(const TInsertResult& result, const TInsertOptions& options,
                         const std::optional<std::string>& output) {
    const TInsertNames& names = options.Names;
    if (result.Unchanged)
        return "Nothing to insert: " + names.New + " gives the " + CountedNoun(result.Tiles, "tile") +
               " of the stream at " + OffsetHex(result.Offset) + " already; " +
               (output ? *output + " is " + names.Image + " as it was" : names.Image + " is left as it was");
    // For a result that InsertStreamInPlace returned without refusing, StreamBytes never exceeds
    // Room, so this subtraction does not wrap.
    const std::uint64_t rest = result.Room - result.StreamBytes;
    std::string restText = rest == 0 ? "" : ", " + CountedNoun(rest, "byte") + " after it ";
    if (rest != 0) restText += options.Fill ? "set to $" + IntToHex(*options.Fill, 2) : "left as they were";
    std::string form;
    if (result.DefaultTooLong)
        form = " in the smallest form (the default one is " + CountedNoun(*result.DefaultTooLong, "byte") +
               " too long)";
    else if (result.Smallest)
        form = " in the smallest form";
    return "Inserted " + CountedNoun(result.StreamBytes, "byte") + ", " + CountedNoun(result.Tiles, "tile") +
           ", at " + OffsetHex(result.Offset) + " - " +
           OffsetHex(result.Offset + std::max<std::uint32_t>(result.StreamBytes, 1) - 1) + " of " +
           output.value_or(names.Image) + form + "; room " + CountedNoun(result.Room, "byte") + restText;
}

void CheckInsertOffset(std::uint64_t imageSize, std::uint64_t offset, const TInsertNames& names) {
    // An offset equal to the image size is refused as well, since there is no byte there for a
    // stream to start at.
    if (offset >= imageSize)
        throw TInsertError(TInsertRefusal::Offset,
                           OffsetOutsideText(names.Offset.empty() ? OffsetHex(offset) : names.Offset,
                                             names.Image, imageSize));
}

TInsertResult InsertStream(std::span<const std::uint8_t> image, std::uint64_t offset, const TNewStream& fresh,
                           const TInsertOptions& options) {
    // Works on a copy of image, so the caller's bytes are not changed.
    return InsertStream(TBytes(image.begin(), image.end()), offset, fresh, options);
}

TInsertResult InsertStream(TBytes&& owned, std::uint64_t offset, const TNewStream& fresh,
                           const TInsertOptions& options) {
    // The in-place call writes into owned, and only afterwards does the result take ownership of
    // it.
    TInsertResult result = InsertStreamInPlace(owned, offset, fresh, options);
    result.Image = std::move(owned);
    return result;
}

TInsertResult InsertStreamInPlace(std::span<std::uint8_t> target, std::uint64_t offset,
                                  const TNewStream& fresh, const TInsertOptions& options) {
    // image views the same bytes as target, so after the write below it sees the new contents.
    const std::span<const std::uint8_t> image(target);
    const TInsertNames& names = options.Names;
    const std::string at = OffsetHex(offset);
    CheckInsertOffset(image.size(), offset, names);
    const std::span<const std::uint8_t> fromOffset = image.subspan(static_cast<std::size_t>(offset));
    const std::span<const std::uint8_t> window =
        fromOffset.first(std::min<std::size_t>(fromOffset.size(), PackedFormat::ReadWindowBytes));

    // The old stream is decoded from at most ReadWindowBytes bytes starting at the offset.
    const TDecodedStream old = DecodeAlone(window);
    const std::uint64_t roomLeft = fromOffset.size();
    // By default the room is the old stream's length, cut short at the image's end: an old stream
    // of 300 bytes with 200 bytes left gives a room of 200.
    std::uint64_t room = std::min<std::uint64_t>(old.Length, roomLeft);
    // A room given by the caller replaces the default. It may be larger or smaller than the old
    // stream, but it may not run past the image.
    if (options.Room) {
        room = *options.Room;
        if (room > roomLeft)
            throw TInsertError(TInsertRefusal::Room, "a room of " + CountedNoun(room, "byte") + " at " + at +
                                                         " runs past the end of " + names.Image + " (" +
                                                         std::to_string(image.size()) + " bytes)");
    }
    // The smallest form is a way of packing tiles, so it cannot apply to a stream that was given
    // already packed.
    if (options.Smallest && !fresh.Packed)
        throw TInsertError(TInsertRefusal::Smallest,
                           names.SmallestOption + " packs tiles, and " + names.New +
                               " is a packed stream, written as it is; nothing was written");

    TInsertResult result;
    result.Offset = offset;
    result.Room = room;
    result.Tiles = fresh.TileCount();
    // The game loads as many tiles as the stream it reads says, into a place sized for them: a
    // stream of more tiles writes over what follows them there, one of fewer leaves old tiles in view.
    const TStreamFacts facts = CheckStream(window, 1, TReadDepth::UntilBroken);
    // Rule 0 means that no rule was broken, so the old bytes count as a stream and their tile
    // count is binding below.
    result.OldIsStream = facts.Break.Rule == 0;
    result.OldTiles = old.TileCount();
    result.OldBreak = facts.Break;
    // Where the new tiles are those at the offset already, the stream there stays, byte for byte,
    // whatever form they were packed in: an unedited round trip changes nothing.
    const bool same = old.PastEnd == 0 && old.Tiles == fresh.Tiles && old.Length <= room;
    // Holds the old bytes only when same is true; otherwise it is empty and unused.
    const TBytes oldStream(window.begin(), window.begin() + (same ? old.Length : 0));
    TBytes smallest;
    const TBytes* stream = same ? &oldStream : &fresh.Stream;
    // The smallest form is tried when it is asked for or when the default form does not fit. With
    // a room of 100 bytes and a default of 110, a smallest form of 95 bytes gives DefaultTooLong
    // 10 and is used. A smallest form of 105 bytes instead keeps the default, and the refusal
    // below reports 10 bytes too long, and 5 in the smallest form.
    if (!same && fresh.Packed && (options.Smallest || fresh.Stream.size() > room)) {
        smallest = Packed(fresh.Tiles, TPacking::Smallest);
        if (!options.Smallest && smallest.size() <= room) result.DefaultTooLong = fresh.Stream.size() - room;
        if (options.Smallest || smallest.size() <= room) {
            stream = &smallest;
            result.Smallest = true;
        }
    }
    result.StreamBytes = static_cast<std::uint32_t>(stream->size());
    if (stream->size() > room)
        throw TInsertError(
            TInsertRefusal::TooLong,
            "the new stream is " + CountedNoun(stream->size() - room, "byte") + " too long for the room of " +
                CountedNoun(room, "byte") + " at " + at +
                (smallest.empty() || result.Smallest
                     ? std::string()
                     : ", and " + std::to_string(smallest.size() - room) + " in the smallest form") +
                "; nothing was written");
    // A tile count that differs from that of a real old stream is refused unless NewCount is set.
    // When the old bytes break a rule there is nothing to compare with, and a note at the end says
    // so.
    if (result.OldIsStream && result.OldTiles != result.Tiles && !options.NewCount)
        throw TInsertError(
            TInsertRefusal::TileCount,
            names.New + " gives " + Tiles(result.Tiles) + ", and the stream it would replace at " + at +
                " of " + names.Image + " holds " + Tiles(result.OldTiles) + ": the game reads " +
                Tiles(result.OldTiles) + " there, as that stream says; nothing was written" +
                (names.CountOption.empty() ? std::string()
                                           : " (" + names.CountOption + " writes another count)"));

    // The same stream in place changes the image only where a fill rewrites the room after it.
    const std::span<const std::uint8_t> after = image.subspan(
        static_cast<std::size_t>(offset) + stream->size(), static_cast<std::size_t>(room) - stream->size());
    // Without a fill, the same stream in place changes nothing. With a fill, the image stays
    // unchanged only if the bytes after the stream already hold the fill value. This path returns
    // before any write and before the check for other streams.
    if (same && (!options.Fill || std::all_of(after.begin(), after.end(),
                                              [&](std::uint8_t byte) { return byte == *options.Fill; }))) {
        result.Unchanged = true;
        return result;
    }
    // This refusal comes before the copy below, so it leaves target as it was.
    RefuseRoomOverStreams(image, offset, old.Length, room, options, at);
    // From here on the image read is the new image: image, a view of it, is not looked at again.
    const auto place = target.begin() + static_cast<std::ptrdiff_t>(offset);
    // Writes the chosen stream at the offset. The rest of the room changes only when a fill is
    // given.
    std::copy(stream->begin(), stream->end(), place);
    if (options.Fill)
        std::fill(place + static_cast<std::ptrdiff_t>(stream->size()),
                  place + static_cast<std::ptrdiff_t>(room), *options.Fill);
    // The new image as the decoder will meet it at the offset.
    const std::span<const std::uint8_t> placedFrom = image.subspan(static_cast<std::size_t>(offset));
    // Decodes from the offset to the image's end, so the check also sees the bytes that follow the
    // stream.
    const TDecodedStream placed = DecodeAlone(placedFrom);
    // The written bytes must decode to exactly the new tiles, over exactly the stream's length,
    // with no bytes missing past the end.
    if (placed.Tiles != fresh.Tiles || placed.Length != stream->size() || placed.PastEnd != 0)
        throw TInsertError(TInsertRefusal::Decoding, "the new image would not decode at " + at +
                                                         " to the tiles of " + names.New +
                                                         "; nothing was written");
    if (!result.OldIsStream)
        result.Notes.push_back("the bytes at " + at + " of " + names.Image +
                               " are no packed stream by the rules of zedrin scan (they break rule " +
                               std::to_string(unsigned{result.OldBreak.Rule}) +
                               "), so the new tile count was compared with nothing");
    return result;
}

// Works on a copy of image, so the caller's bytes are not changed.
TInsertResult InsertPacked(std::span<const std::uint8_t> image, std::uint64_t offset,
                           const TPackedInput& packed, const TInsertOptions& options) {
    return InsertPacked(TBytes(image.begin(), image.end()), offset, packed, options);
}

TInsertResult InsertPacked(TBytes&& owned, std::uint64_t offset, const TPackedInput& packed,
                           const TInsertOptions& options) {
    TInsertResult result = InsertPackedInPlace(owned, offset, packed, options);
    result.Image = std::move(owned);
    return result;
}

// Turns the packed input into a TNewStream according to its kind, collecting notes along the way,
// then inserts it. These notes are placed ahead of any that InsertStreamInPlace adds.
TInsertResult InsertPackedInPlace(std::span<std::uint8_t> target, std::uint64_t offset,
                                  const TPackedInput& packed, const TInsertOptions& options) {
    const std::span<const std::uint8_t> image(target);
    const TInsertNames& names = options.Names;
    CheckInsertOffset(image.size(), offset, names);
    std::vector<std::string> notes;
    TNewStream fresh;
    if (packed.Kind == TPackedKind::Stream) {
        fresh = NewStreamOfBytes(packed.Bytes, names.New);
        // The note is made when GoesOn is set or when any bytes follow the stream.
        if (packed.GoesOn || fresh.Rest != 0)
            notes.push_back(names.New + " goes on after its stream of " +
                            CountedNoun(fresh.Stream.size(), "byte") + "; the rest is left out");
    } else if (packed.Kind == TPackedKind::Tiles) {
        fresh = NewStreamOfTiles(packed.Bytes, names.New);
        if (fresh.Rest != 0) notes.push_back(LeftOutText(names.New, fresh.Rest));
    } else {
        // For a sheet, the tiles decoded at the offset, read over the whole rest of the image,
        // decide a layout that the sheet does not record.
        const TDecodedStream old = DecodeAlone(image.subspan(static_cast<std::size_t>(offset)));
        const TBytes tiles = SheetTiles(packed.Bytes, options, old.Tiles, OffsetHex(offset));
        // The tiles are counted here, before NewStreamOfTiles, so the refusal states the sheet's
        // count with Tiles instead of deriving it from a byte size.
        if (const std::size_t count = tiles.size() / PackedFormat::TileBytes; count > PackedFormat::MaxTiles)
            throw TInsertError(TInsertRefusal::TooMany,
                               TooManyTilesText(names.New, Tiles(count), PackedFormat::MaxTiles,
                                                "a packed stream carries at most"));
        fresh = NewStreamOfTiles(tiles, names.New);
    }
    TInsertResult result = InsertStreamInPlace(target, offset, fresh, options);
    result.Notes.insert(result.Notes.begin(), notes.begin(), notes.end());
    return result;
}
