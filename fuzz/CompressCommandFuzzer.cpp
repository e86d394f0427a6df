// zedrin compress --verify on a tile file of any bytes, as a script would run it. A file of more
// than 255 whole tiles must be refused with nothing created; any other must give a stream that
// decodes back to its whole tiles, a note exactly when bytes follow the last whole tile, the input
// as it was, no temporary file left and every file closed.
#include <memory>

#include "CommandFuzzSupport.h"
#include "PackedFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TBytes tiles(data, data + size);
    const std::filesystem::path tilesPath = WorkFolder() / "tiles.chr";
    const std::filesystem::path outPath = WorkFolder() / "stream.bin";
    WriteFile(tilesPath, tiles);
    std::filesystem::remove(outPath);

    const TCommandRun run = RunCommand({"compress", tilesPath.string(), "-o", outPath.string(), "--verify"});
    ZEDRIN_CHECK(ReadFile(tilesPath) == tiles);
    const std::size_t wholeTiles = size / PackedFormat::TileBytes;
    if (wholeTiles > PackedFormat::MaxTiles) {
        ZEDRIN_CHECK(run.Status == 1);
        ZEDRIN_CHECK(run.Err.rfind("zedrin: ", 0) == 0 && run.Out.empty());
        ZEDRIN_CHECK(FilesInWorkFolder() == 1);
        return 0;
    }

    ZEDRIN_CHECK(run.Status == 0);
    ZEDRIN_CHECK(FilesInWorkFolder() == 2);
    TBytes packed = ReadFile(outPath);
    ZEDRIN_CHECK(packed.size() <= PackedFormat::MaxPackedBytes(static_cast<std::uint32_t>(wholeTiles)));
    TBytes raw(PackedFormat::TileBytes * wholeTiles, 0);
    const auto decoder = std::make_unique<TCODEC>();
    const TDecompressCounts counts = decoder->Decompress(packed, raw);
    ZEDRIN_CHECK(counts.Produced == raw.size());
    ZEDRIN_CHECK(std::equal(raw.begin(), raw.end(), tiles.begin()));
    ZEDRIN_CHECK(decoder->StreamLength() == packed.size() && decoder->BytesPastEnd() == 0);
    ZEDRIN_CHECK(run.Err.empty() == (size % PackedFormat::TileBytes == 0));
    return 0;
}
