// The least-cost stream: no cut of the tiles into segments, with later segments free to open with a
// repeat of the row before them, gives fewer bits; and it decodes to the tiles whatever the
// decoder's previous row holds when it starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>

#include "CodecTestSupport.h"
#include "Corpus.h"
#include "PackedFormat.h"
#include "SegmentCoder.h"
#include "TestFiles.h"
#include "TileGenerators.h"

namespace {

// A packed stream paired with the bits its decoder read, so that two streams compare by bits and
// not by padded bytes.
struct TStream {
    TBytes Bytes;
    std::uint32_t Bits;  // before padding
};

// Compresses into a buffer of MaxPackedBytes for the tile count, trims it to the size returned,
// and checks the result by decoding. Bits is computed from the last decoder as PackedPos times
// eight less BitCount.
TStream Compressed(const TBytes& tiles, bool smallest) {
    TBytes raw = tiles;
    TBytes packed(PackedFormat::MaxPackedBytes(static_cast<std::uint32_t>(tiles.size() / 16)), 0);
    const auto codec = std::make_unique<TCODEC>(TestRows);
    const auto size = static_cast<std::int32_t>(tiles.size());
    // The raw copy is passed in place of the caller's tiles, so the tiles stay intact for the
    // comparison after decoding.
    packed.resize(smallest ? codec->CompressSmallest(raw, packed, size) : codec->Compress(raw, packed, size));

    // Decoded from three different previous rows, the stream must give the tiles each time.
    std::uint32_t bits = 0;
    // All-ones, all-zeros and a mixed row. A stream that started by reusing the decoder's previous
    // row would decode differently under at least one of them.
    for (const std::uint8_t previous : {0xFF, 0x00, 0x03}) {
        std::fill(std::begin(TestRows.PrevRow), std::end(TestRows.PrevRow), previous);
        TBytes stream = packed;
        TBytes decoded(PackedFormat::ReadWindowBytes);
        const auto decoder = std::make_unique<TCODEC>(TestRows);
        decoded.resize(decoder->Decompress(stream, decoded).Produced);
        EXPECT_EQ(decoded, tiles) << "previous row " << int(previous);
        bits = decoder->PackedPos * 8 - decoder->BitCount;
    }
    return {packed, bits};
}

// Every cut, priced by coding: the first segment afresh, each later one after the tile before it.
std::uint32_t FewestBitsOfAnyCut(const TBytes& tiles) {
    // Loads the tiles into a codec's pixel tiles directly, so CodeSegment prices exactly what the
    // compressor sees. Callers give 1 to 9 tiles, at most 256 cuts.
    const auto codec = std::make_unique<TCODEC>(TestRows);
    const auto n = static_cast<std::uint32_t>(tiles.size() / 16);
    codec->TileCount = static_cast<std::uint8_t>(n);
    for (std::uint32_t t = 0; t < n; ++t)
        PlanesToPixels(std::span<const std::uint8_t, 16>(tiles.data() + 16 * t, 16), codec->Pixels[t]);
    std::uint32_t fewest = UINT32_MAX;
    // Bit t-1 of cuts set means a segment ends before tile t. For example, with n = 3, cuts = 2
    // sets only bit 1, which gives segments {0,1} and {2}.
    for (std::uint32_t cuts = 0; cuts < (1u << (n - 1)); ++cuts) {
        // Each candidate stream pays once for the tile count field, as the compressor's stream
        // does.
        std::uint32_t bits = PackedFormat::TileCountBits;
        std::uint32_t start = 0;
        for (std::uint32_t t = 1; t <= n; ++t) {
            // A segment closes where a cut bit is set and always at the last tile.
            if (t < n && !(cuts & (1u << (t - 1)))) continue;
            const auto first = static_cast<std::int32_t>(start);
            const auto count = static_cast<std::int32_t>(t - start);
            if (start == 0) {
                bits += static_cast<std::uint32_t>(CodeSegment(*codec, first, count, false));
            } else {
                // Bytes 56 to 63 are row 7 of the 64 pixels. They become the previous row that
                // CodeSegmentAfter may repeat.
                std::copy_n(codec->Pixels[start - 1].data() + 56, 8, TestRows.PrevRow);
                bits += static_cast<std::uint32_t>(CodeSegmentAfter(*codec, first, count, false));
            }
            start = t;
        }
        fewest = std::min(fewest, bits);
    }
    return fewest;
}

// The smallest stream must equal the brute-force minimum exactly, not merely come close to it.
TEST(CompressSmallest, NoCutTakesFewerBits) {
    TTileGenerator generator(77);
    for (int round = 0; round < 120; ++round) {
        const TBytes tiles = generator.PlanarTiles(1 + generator.Below(9));
        ASSERT_EQ(Compressed(tiles, true).Bits, FewestBitsOfAnyCut(tiles)) << "round " << round;
    }
}

// Runs on random runs of up to 64 tiles, then on every corpus bank.
TEST(CompressSmallest, NeverLongerThanTheDefaultStream) {
    TTileGenerator generator(78);
    for (int round = 0; round < 60; ++round) {
        const TBytes tiles = generator.PlanarTiles(1 + generator.Below(64));
        ASSERT_LE(Compressed(tiles, true).Bits, Compressed(tiles, false).Bits) << "round " << round;
    }
    const std::filesystem::path folder = CorpusDir() / "chr";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        TBytes bank = ReadFile(entry.path());
        // Cut to whole tiles and to at most 4080 bytes, which is 255 tiles.
        bank.resize(std::min<std::size_t>(bank.size() / 16 * 16, 4080));
        EXPECT_LE(Compressed(bank, true).Bits, Compressed(bank, false).Bits) << entry.path().filename();
    }
}

// No tiles give a single zero byte. One blank tile gives four bytes.
TEST(CompressSmallest, NoTilesGiveTheSingleByteStream) {
    EXPECT_EQ(Compressed({}, true).Bytes, TBytes{0x00});
    EXPECT_EQ(Compressed(TBytes(16, 0), true).Bytes, (TBytes{0x01, 0x00, 0x0F, 0xE0}));
}

}  // namespace
