// zedrin compress --verify on a tile file of any bytes, as a script would run it. A file that
// begins as a PNG is a tile sheet, and gives the tiles that the sheet reader takes from it; one
// whose signature shows a transfer's damage is refused as no sheet and no tiles; any other gives
// its whole tiles, with a note exactly when bytes follow the last one. More than 255
// tiles, no whole tile, or a sheet the reader refuses, must be refused with nothing created; any other input
// must give a stream that decodes back to its tiles, the input as it was, no temporary file left and every
// file closed.
#include <memory>
#include <optional>

#include "CommandFuzzSupport.h"
#include "PackedFormat.h"
#include "PngSheet.h"
#include "TileSource.h"

namespace {

// The tiles the command should pack, and whether bytes after the last whole tile earn a note; none
// for a sheet the reader refuses or a damaged one.
std::optional<TBytes> ExpectedTiles(const TBytes& input, bool& note) {
    note = false;
    if (PngSignatureDamage(input) != nullptr) return std::nullopt;
    if (!LooksLikePng(input)) {
        note = input.size() % PackedFormat::TileBytes != 0;
        return TBytes(input.begin(),
                      input.end() - static_cast<std::ptrdiff_t>(input.size() % PackedFormat::TileBytes));
    }
    try {
        return ReadTileSheet(input, {}, MaxSheetTiles);
    } catch (const TSheetError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TBytes tiles(data, data + size);
    const std::filesystem::path tilesPath = WorkFolder() / "tiles.chr";
    const std::filesystem::path outPath = WorkFolder() / "stream.bin";
    WriteFile(tilesPath, tiles);
    std::filesystem::remove(outPath);

    const TCommandRun run = RunCommand({"compress", tilesPath.string(), "-o", outPath.string(), "--verify"});
    ZEDRIN_CHECK(ReadFile(tilesPath) == tiles);
    bool note = false;
    const std::optional<TBytes> expected = ExpectedTiles(tiles, note);
    if (!expected || expected->empty() ||
        expected->size() / PackedFormat::TileBytes > PackedFormat::MaxTiles) {
        ZEDRIN_CHECK(run.Status == 1);
        ZEDRIN_CHECK(run.Err.rfind("zedrin: ", 0) == 0 && run.Out.empty());
        ZEDRIN_CHECK(FilesInWorkFolder() == 1);
        return 0;
    }

    const std::size_t wholeTiles = expected->size() / PackedFormat::TileBytes;
    ZEDRIN_CHECK(run.Status == 0);
    ZEDRIN_CHECK(FilesInWorkFolder() == 2);
    TBytes packed = ReadFile(outPath);
    ZEDRIN_CHECK(packed.size() <= PackedFormat::MaxPackedBytes(static_cast<std::uint32_t>(wholeTiles)));
    ZEDRIN_CHECK(StreamGivesBack(packed, *expected));
    ZEDRIN_CHECK(run.Err.empty() == !note);
    return 0;
}
