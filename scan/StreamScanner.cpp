#include "StreamScanner.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "Codec.h"

namespace {

// Small enough that two threads finish together and progress moves often, large enough that
// handing out a chunk costs nothing next to checking it.
constexpr std::uint64_t ChunkOffsets = 64 * 1024;
// Below this a second thread costs more to start than it saves.
constexpr std::uint64_t ThreadedOffsets = 4 * ChunkOffsets;

// Every candidate of [from, to) that keeps the rules, hidden or not.
void CheckRange(std::span<const std::uint8_t> image, std::uint64_t from, std::uint64_t to,
                std::uint32_t minTiles, std::vector<TFoundStream>& found) {
    for (std::uint64_t x = from; x < to; ++x) {
        const TStreamFacts facts = CheckStream(image.subspan(x), minTiles, TReadDepth::UntilBroken);
        if (facts.Break.Rule == 0) found.push_back({x, facts, false});
    }
}

unsigned ThreadCount(const TScanOptions& options, std::uint64_t offsets) {
    if (offsets < ThreadedOffsets) return 1;
    unsigned wanted =
        options.Threads != 0 ? options.Threads : std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(
        std::min<std::uint64_t>(wanted, (offsets + ChunkOffsets - 1) / ChunkOffsets));
}

}  // namespace

std::vector<TFoundStream> ScanImage(std::span<const std::uint8_t> image, const TScanOptions& options,
                                    const TScanProgress& progress) {
    const std::uint64_t to = std::min<std::uint64_t>(options.To, image.size());
    const std::uint64_t from = std::min(options.From, to);
    const std::uint64_t offsets = to - from;
    const std::uint64_t chunks = (offsets + ChunkOffsets - 1) / ChunkOffsets;

    // Chunks are checked in any order on any thread; each keeps its own list, so the lists joined
    // in chunk order are in offset order.
    std::vector<std::vector<TFoundStream>> perChunk(chunks);
    std::atomic<std::uint64_t> nextChunk = 0;
    std::atomic<std::uint64_t> offsetsDone = 0;
    const auto work = [&](bool reporting) {
        for (std::uint64_t k; (k = nextChunk.fetch_add(1)) < chunks;) {
            const std::uint64_t start = from + k * ChunkOffsets;
            const std::uint64_t end = std::min(to, start + ChunkOffsets);
            CheckRange(image, start, end, options.MinTiles, perChunk[k]);
            const std::uint64_t done = offsetsDone.fetch_add(end - start) + (end - start);
            if (reporting && progress) progress(done, offsets);
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (unsigned i = 1; i < ThreadCount(options, offsets); ++i) helpers.emplace_back(work, false);
        work(true);
    }

    // Hiding depends on what was listed before, so it is applied in offset order after the checks.
    // A stream listed ends before the next one listed begins, so only the last one can hide.
    std::vector<TFoundStream> listed;
    std::uint64_t hiddenFrom = 0;
    std::uint64_t hiddenTo = 0;
    for (const std::vector<TFoundStream>& chunk : perChunk) {
        for (const TFoundStream& candidate : chunk) {
            if (!options.All && candidate.Offset > hiddenFrom && candidate.Offset < hiddenTo) continue;
            listed.push_back(candidate);
            if (candidate.Offset >= hiddenTo) {
                hiddenFrom = candidate.Offset;
                hiddenTo = candidate.Offset + candidate.Facts.Length;
            }
        }
    }

    // Compress works on the codec's one PrevRow, so the streams are tried one after another here.
    const auto rows = std::make_unique<TStreamRows>();
    for (TFoundStream& stream : listed) {
        const std::span<const std::uint8_t> data = image.subspan(stream.Offset);
        CheckStream(data, options.MinTiles, TReadDepth::Whole, rows.get());
        stream.Exact = RecompressesExactly(data, stream.Facts, *rows);
    }
    return listed;
}

bool RecompressesExactly(std::span<const std::uint8_t> data, const TStreamFacts& facts,
                         const TStreamRows& rows) {
    if (facts.PastEnd) return false;
    return PacksBackTo(PlanarTiles(rows, facts.Tiles), data.first(facts.Length));
}
