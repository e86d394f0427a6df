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
        if (facts.Break.Rule == 0) {
            TFoundStream stream;
            stream.Offset = x;
            stream.Facts = facts;
            found.push_back(std::move(stream));
        }
    }
}

unsigned WantedThreads(const TScanOptions& options) {
    return options.Threads != 0 ? options.Threads : std::max(1u, std::thread::hardware_concurrency());
}

// Runs work(k) for every k below count on up to threads threads, the calling one among them, each
// taking the next k as it finishes one.
template <typename TWork>
void ShareOut(std::uint64_t count, unsigned threads, const TWork& work) {
    std::atomic<std::uint64_t> next = 0;
    const auto take = [&](bool onCallingThread) {
        for (std::uint64_t k; (k = next.fetch_add(1)) < count;) work(k, onCallingThread);
    };
    std::vector<std::jthread> helpers;
    for (unsigned i = 1; i < std::min<std::uint64_t>(threads, count); ++i) helpers.emplace_back(take, false);
    take(true);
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
    std::atomic<std::uint64_t> offsetsDone = 0;
    ShareOut(chunks, offsets < ThreadedOffsets ? 1 : WantedThreads(options),
             [&](std::uint64_t k, bool onCallingThread) {
                 const std::uint64_t start = from + k * ChunkOffsets;
                 const std::uint64_t end = std::min(to, start + ChunkOffsets);
                 CheckRange(image, start, end, options.MinTiles, perChunk[k]);
                 const std::uint64_t done = offsetsDone.fetch_add(end - start) + (end - start);
                 if (onCallingThread && progress) progress(done, offsets);
             });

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

    // Each stream listed is read whole once, and its tiles kept for whoever writes them out; each
    // decoding and Compress starts from a row state of its own, so the streams go to every core.
    ShareOut(listed.size(), WantedThreads(options), [&](std::uint64_t k, bool) {
        TFoundStream& stream = listed[k];
        static_cast<TInspectedStream&>(stream) =
            InspectStream(image.subspan(stream.Offset), options.MinTiles);
    });
    return listed;
}

TInspectedStream InspectStream(std::span<const std::uint8_t> data, std::uint32_t minTiles) {
    const auto rows = std::make_unique<TStreamRows>();
    TInspectedStream stream;
    stream.Facts = CheckStream(data, minTiles, TReadDepth::Whole, rows.get());
    stream.Tiles = PlanarTiles(*rows, stream.Facts.Tiles);
    stream.Exact = RecompressesExactly(data, stream.Facts, stream.Tiles);
    return stream;
}

bool RecompressesExactly(std::span<const std::uint8_t> data, const TStreamFacts& facts,
                         std::span<const std::uint8_t> tiles) {
    if (facts.PastEnd) return false;
    return PacksBackTo(tiles, data.first(facts.Length));
}
