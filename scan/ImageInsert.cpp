#include "ImageInsert.h"

#include <algorithm>
#include <vector>

#include "Codec.h"
#include "OffsetText.h"
#include "PackedFormat.h"
#include "RowState.h"

namespace {

// Decoded from the row a fresh run starts with, so that the tiles do not hang on what ran before.
TDecodedStream DecodeFresh(std::span<const std::uint8_t> bytes) {
    TRowState rowState = TRowState::Fresh();
    return DecodeStream(bytes, rowState);
}

std::string Tiles(std::uint64_t count) { return Plural(count, "tile"); }

}  // namespace

TNewStream NewStreamOfBytes(std::span<const std::uint8_t> bytes, const std::string& title) {
    const TDecodedStream decoded = DecodeFresh(bytes);
    if (decoded.PastEnd != 0)
        throw TInsertError(TInsertRefusal::CutShort,
                           title + " ends " + Plural(decoded.PastEnd, "byte") +
                               " before the stream it begins with; nothing was written");
    TNewStream fresh;
    fresh.Stream.assign(bytes.begin(), bytes.begin() + decoded.Length);
    fresh.Tiles = decoded.Tiles;
    fresh.Rest = bytes.size() - decoded.Length;
    return fresh;
}

TNewStream NewStreamOfTiles(std::span<const std::uint8_t> tiles, const std::string& title) {
    const std::size_t count = tiles.size() / PackedFormat::TileBytes;
    if (count > PackedFormat::MaxTiles)
        throw TInsertError(TInsertRefusal::TooMany, title + " holds " + Tiles(count) +
                                                        "; a packed stream carries at most " +
                                                        std::to_string(PackedFormat::MaxTiles));
    TNewStream fresh;
    fresh.Tiles.assign(tiles.begin(),
                       tiles.begin() + static_cast<std::ptrdiff_t>(count * PackedFormat::TileBytes));
    TRowState rowState = TRowState::Fresh();
    fresh.Stream = PackTiles(fresh.Tiles, TPacking::Default, rowState).Stream;
    fresh.Rest = tiles.size() - fresh.Tiles.size();
    return fresh;
}

void CheckInsertOffset(std::uint64_t imageSize, std::uint64_t offset, const TInsertNames& names) {
    if (offset >= imageSize)
        throw TInsertError(TInsertRefusal::Offset,
                           "offset " + (names.Offset.empty() ? Hex(offset) : names.Offset) +
                               " lies outside " + names.Image + " (" + std::to_string(imageSize) + " bytes)");
}

TInsertResult InsertStream(std::span<const std::uint8_t> image, std::uint64_t offset, const TNewStream& fresh,
                           const TInsertOptions& options) {
    return InsertStream(TBytes(image.begin(), image.end()), offset, fresh, options);
}

TInsertResult InsertStream(TBytes&& owned, std::uint64_t offset, const TNewStream& fresh,
                           const TInsertOptions& options) {
    const std::span<const std::uint8_t> image(owned);
    const TInsertNames& names = options.Names;
    const std::string at = Hex(offset);
    CheckInsertOffset(image.size(), offset, names);
    const std::span<const std::uint8_t> fromOffset = image.subspan(static_cast<std::size_t>(offset));
    const std::span<const std::uint8_t> window =
        fromOffset.first(std::min<std::size_t>(fromOffset.size(), PackedFormat::ReadWindowBytes));

    const TDecodedStream old = DecodeFresh(window);
    const std::uint64_t roomLeft = fromOffset.size();
    std::uint64_t room = std::min<std::uint64_t>(old.Length, roomLeft);
    if (options.Room) {
        room = *options.Room;
        if (room > roomLeft)
            throw TInsertError(TInsertRefusal::Room, "a room of " + Plural(room, "byte") + " at " + at +
                                                         " runs past the end of " + names.Image + " (" +
                                                         std::to_string(image.size()) + " bytes)");
    }
    if (fresh.Stream.size() > room)
        throw TInsertError(TInsertRefusal::TooLong, "the new stream is " +
                                                        Plural(fresh.Stream.size() - room, "byte") +
                                                        " too long for the room of " + Plural(room, "byte") +
                                                        " at " + at + "; nothing was written");

    TInsertResult result;
    result.Offset = offset;
    result.Room = room;
    result.StreamBytes = static_cast<std::uint32_t>(fresh.Stream.size());
    result.Tiles = fresh.TileCount();
    // The game loads as many tiles as the stream it reads says, into a place sized for them: a
    // stream of more tiles writes over what follows them there, one of fewer leaves old tiles in view.
    const TStreamFacts facts = CheckStream(window, 1, TReadDepth::UntilBroken);
    result.OldIsStream = facts.Break.Rule == 0;
    result.OldTiles = old.TileCount();
    result.OldBreak = facts.Break;
    if (result.OldIsStream && result.OldTiles != result.Tiles && !options.NewCount)
        throw TInsertError(
            TInsertRefusal::TileCount,
            names.New + " gives " + Tiles(result.Tiles) + ", and the stream it would replace at " + at +
                " of " + names.Image + " holds " + Tiles(result.OldTiles) + ": the game reads " +
                Tiles(result.OldTiles) + " there, as that stream says; nothing was written" +
                (names.CountOption.empty() ? std::string()
                                           : " (" + names.CountOption + " writes another count)"));

    result.Image = std::move(owned);
    const auto place = result.Image.begin() + static_cast<std::ptrdiff_t>(offset);
    std::copy(fresh.Stream.begin(), fresh.Stream.end(), place);
    if (options.Fill)
        std::fill(place + static_cast<std::ptrdiff_t>(fresh.Stream.size()),
                  place + static_cast<std::ptrdiff_t>(room), *options.Fill);
    // The new image as the decoder will meet it at the offset.
    const std::span<const std::uint8_t> placedFrom =
        std::span(result.Image).subspan(static_cast<std::size_t>(offset));
    const TDecodedStream placed = DecodeFresh(placedFrom);
    if (placed.Tiles != fresh.Tiles || placed.Length != fresh.Stream.size() || placed.PastEnd != 0)
        throw TInsertError(TInsertRefusal::Decoding, "the new image would not decode at " + at +
                                                         " to the tiles of " + names.New +
                                                         "; nothing was written");
    return result;
}
