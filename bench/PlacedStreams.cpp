// Whether zedrin scan lists every stream placed among other bytes: images of 1 MiB, of random bytes
// or of the corpus images over and over, with slices of the corpus banks (4 to 255 tiles, packed by
// the default cut or the smallest form) placed every 200 to 2,000 bytes, each image scanned as
// zedrin scan lists it (the default least tile count, no --all). It counts the placed streams that
// are not listed, and those listed as overlapping a candidate before them.
//
//   zedrin_placed_streams [IMAGES] [SEED]    (default 20 images of each surrounding, seed 1)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Codec.h"
#include "PackedFormat.h"
#include "StreamScanner.h"

namespace {

namespace fs = std::filesystem;

// Each image is 1 MiB. Every gap before a placed stream is drawn evenly from MinGap to MaxGap
// inclusive, as MinGap + below(MaxGap - MinGap + 1).
constexpr std::size_t ImageBytes = 1 << 20;
constexpr std::uint32_t MinGap = 200, MaxGap = 2000;

// Reads every file in the corpus folder, in path order, so a seed builds the same images whatever
// order the directory lists them in. The error_code makes a missing folder give no files instead
// of throwing, and main then reports the missing corpus.
std::vector<TBytes> CorpusFiles(const char* folder) {
    std::vector<fs::path> paths;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(ZEDRIN_CORPUS_DIR) / folder, error))
        paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<TBytes> files;
    for (const fs::path& path : paths) {
        std::ifstream in(path, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Counts for one surrounding and one packing: the streams placed, the placed streams with no
// listed stream at their offset, and the placed streams listed with Overlaps set.
struct TTally {
    std::uint64_t Placed = 0, Unlisted = 0, Overlapping = 0;
};

struct TKind {
    const char* Name;
    // Indexed by the placed stream's Smallest flag, so 0 is the default cut and 1 the smallest
    // form.
    TTally Tally[2];           // by the default cut, by the smallest form
    std::uint64_t Others = 0;  // listed where nothing was placed
};

}  // namespace

// Exits 1 when the corpus lacks banks or images, 3 when any placed stream is not listed, and 0
// otherwise. Both arguments go through atoi, so text that is not a number gives 0.
int main(int argc, char** argv) {
    const int images = argc > 1 ? std::atoi(argv[1]) : 20;
    const std::uint32_t seed = argc > 2 ? static_cast<std::uint32_t>(std::atoi(argv[2])) : 1;
    std::vector<TBytes> banks;
    for (TBytes& bank : CorpusFiles("chr"))
        if (bank.size() >= 4 * PackedFormat::TileBytes) banks.push_back(std::move(bank));
    TBytes corpusImages;
    // The corpus images are joined end to end. Each corpus-image surrounding reads this buffer
    // from a random start and wraps past its end.
    for (const TBytes& image : CorpusFiles("rom"))
        corpusImages.insert(corpusImages.end(), image.begin(), image.end());
    if (banks.empty() || corpusImages.empty()) {
        std::fprintf(stderr, "no corpus banks and images in %s\n", ZEDRIN_CORPUS_DIR);
        return 1;
    }

    std::mt19937 rng(seed);
    const auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
    // Images alternate by k % 2, even k random and odd k corpus, so the loop makes `images` images
    // of each surrounding.
    TKind kinds[2] = {{"random bytes", {}}, {"corpus images", {}}};
    for (int k = 0; k < 2 * images; ++k) {
        TKind& kind = kinds[k % 2];
        TBytes image(ImageBytes);
        const std::size_t start = below(static_cast<std::uint32_t>(corpusImages.size()));
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = k % 2 == 0 ? static_cast<std::uint8_t>(rng())
                                  : corpusImages[(start + i) % corpusImages.size()];

        struct TPlacedAt {
            std::uint64_t Offset;
            bool Smallest;
        };
        std::vector<TPlacedAt> placed;
        // The first stream also comes after a gap, so no stream sits at offset 0. Streams are
        // placed until the next one would not fit, and bytes after the last one stay as the
        // surrounding.
        for (std::size_t at = MinGap + below(MaxGap - MinGap + 1);;) {
            const TBytes& bank = banks[below(static_cast<std::uint32_t>(banks.size()))];
            const auto bankTiles = static_cast<std::uint32_t>(bank.size() / PackedFormat::TileBytes);
            // below(m - 3) gives 0 to m - 4, so the tile count runs from 4 to m, where m is the
            // bank's tiles capped at MaxTiles. For a 10-tile bank, below(7) gives 4 to 10 tiles.
            const std::uint32_t tiles = 4 + below(std::min(bankTiles, PackedFormat::MaxTiles) - 3);
            // The first tile keeps the slice inside the bank. With 10 tiles in the bank and 6
            // taken, first runs from 0 to 4.
            const std::uint32_t first = below(bankTiles - tiles + 1);
            const bool smallest = below(2) == 1;
            const TBytes stream = PackAlone(std::span(bank).subspan(first * PackedFormat::TileBytes,
                                                                    tiles * PackedFormat::TileBytes),
                                            smallest ? TPacking::Smallest : TPacking::Default)
                                      .Stream;
            // A stream that would cross the image's end stops placement instead of being cut
            // short.
            if (at + stream.size() > image.size()) break;
            std::copy(stream.begin(), stream.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
            placed.push_back({at, smallest});
            // The next offset comes after this stream's end plus a fresh gap, so placed streams
            // never touch and their offsets strictly increase.
            at += stream.size() + MinGap + below(MaxGap - MinGap + 1);
        }

        std::set<std::uint64_t> listed, overlapping;
        // Every option but Threads keeps its default: the default least tile count and no listing
        // of hidden candidates.
        for (const TFoundStream& stream : ScanImage(image, {.Threads = 4})) {
            listed.insert(stream.Offset);
            if (stream.Overlaps) overlapping.insert(stream.Offset);
        }
        std::uint64_t listedPlaced = 0;
        // A placed stream counts as listed only if some listed stream starts at exactly its
        // offset. A listing that starts elsewhere inside it does not count.
        for (const TPlacedAt& stream : placed) {
            TTally& tally = kind.Tally[stream.Smallest];
            ++tally.Placed;
            listedPlaced += listed.count(stream.Offset);
            tally.Unlisted += listed.count(stream.Offset) == 0;
            tally.Overlapping += overlapping.count(stream.Offset);
        }
        // Placed offsets are distinct and listed is a set, so listedPlaced never exceeds
        // listed.size(). This count is therefore the listed offsets where nothing was placed.
        kind.Others += listed.size() - listedPlaced;
        std::fprintf(stderr, "\r%d of %d images", k + 1, 2 * images);
    }
    std::fprintf(stderr, "\n");

    std::uint64_t placed = 0, unlisted = 0;
    for (const TKind& kind : kinds) {
        for (int smallest = 0; smallest < 2; ++smallest) {
            const TTally& tally = kind.Tally[smallest];
            // Prints one line for each surrounding and packing, then each surrounding's other
            // candidates, then the total that decides the exit code.
            std::printf("%-13s  %-8s  %6llu placed  %4llu not listed  %4llu listed as overlapping\n",
                        kind.Name, smallest ? "smallest" : "default",
                        static_cast<unsigned long long>(tally.Placed),
                        static_cast<unsigned long long>(tally.Unlisted),
                        static_cast<unsigned long long>(tally.Overlapping));
            placed += tally.Placed;
            unlisted += tally.Unlisted;
        }
        std::printf("%-13s  %llu other candidates listed\n", kind.Name,
                    static_cast<unsigned long long>(kind.Others));
    }
    std::printf("in all: %llu of %llu placed streams not listed\n", static_cast<unsigned long long>(unlisted),
                static_cast<unsigned long long>(placed));
    return unlisted == 0 ? 0 : 3;
}
