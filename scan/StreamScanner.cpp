#include "StreamScanner.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "ChanceTable.h"
#include "Codec.h"
#include "OffsetJudge.h"
#include "UsableCpus.h"

namespace {

// Small enough that two threads finish together and progress moves often, large enough that
// handing out a chunk costs nothing next to checking it.
constexpr std::uint64_t ChunkOffsets = 64 * 1024;
// Below this a second thread costs more to start than it saves.
constexpr std::uint64_t ThreadedOffsets = 4 * ChunkOffsets;

// Every candidate of [from, to) that keeps the rules, hidden or not; its facts come when it is read whole.
void CheckRange(std::span<const std::uint8_t> image, std::uint64_t from, std::uint64_t to,
                const TScanOptions& options, std::vector<TFoundStream>& found) {
    const auto keep = [&](std::uint64_t x) {
        TFoundStream stream;
        stream.Offset = x;
        found.push_back(std::move(stream));
    };
    if (options.Reading == TOffsetReading::Plain) {
        for (std::uint64_t x = from; x < to; ++x)
            if (CheckStream(image.subspan(x), options.MinTiles, TReadDepth::UntilBroken).Break.Rule == 0)
                keep(x);
        return;
    }
    std::vector<std::uint8_t> rules(to - from);
    JudgeOffsets(image, from, to, options.MinTiles, rules);
    for (std::uint64_t x = from; x < to; ++x)
        if (rules[x - from] == 0) keep(x);
}

unsigned WantedThreads(const TScanOptions& options) {
    return options.Threads != 0 ? options.Threads : UsableCpus();
}

// Runs work(k) for every k below count on up to threads threads, the calling one among them, each
// taking the next k as it finishes one.
template <typename TWork>
void ShareOut(std::uint64_t count, unsigned threads, const TWork& work) {
    std::atomic<std::uint64_t> next = 0;
    const auto take = [&](bool onCallingThread) {
        for (std::uint64_t k; (k = next.fetch_add(1)) < count;) work(k, onCallingThread);
    };
    // Joined on the way out, as std::jthread would be, which not every standard library has.
    struct TJoined {
        std::vector<std::thread> Threads;
        ~TJoined() {
            for (std::thread& thread : Threads) thread.join();
        }
    } helpers;
    for (unsigned i = 1; i < std::min<std::uint64_t>(threads, count); ++i)
        helpers.Threads.emplace_back(take, false);
    take(true);
}

}  // namespace

std::vector<TFoundStream> ScanCandidates(std::span<const std::uint8_t> image, const TScanOptions& options,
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
                 CheckRange(image, start, end, options, perChunk[k]);
                 const std::uint64_t done = offsetsDone.fetch_add(end - start) + (end - start);
                 if (onCallingThread && progress) progress(done, offsets);
             });

    // Whether a candidate hides another hangs on whether each recompresses exactly, so every
    // candidate is read whole first; each decoding and Compress starts from a row state of its own,
    // so the candidates go to every core, and each keeps its tiles for whoever writes them out.
    std::vector<TFoundStream> candidates;
    for (std::vector<TFoundStream>& chunk : perChunk)
        candidates.insert(candidates.end(), std::make_move_iterator(chunk.begin()),
                          std::make_move_iterator(chunk.end()));
    ShareOut(candidates.size(), WantedThreads(options), [&](std::uint64_t k, bool) {
        TFoundStream& stream = candidates[k];
        static_cast<TInspectedStream&>(stream) =
            InspectStream(image.subspan(stream.Offset), options.MinTiles);
        stream.Chance = ChancePerMiB(stream.Facts.Tiles, stream.Exact);
    });
    return candidates;
}

std::vector<TFoundStream> ScanImage(std::span<const std::uint8_t> image, const TScanOptions& options,
                                    const TScanProgress& progress) {
    return ListStreams(ScanCandidates(image, options, progress), options.All);
}

std::vector<TFoundStream> ListStreams(std::vector<TFoundStream> candidates, bool all) {
    // Parts of an image scanned apart come back in whatever order their scans end.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const TFoundStream& a, const TFoundStream& b) { return a.Offset < b.Offset; });
    // A candidate is left out only where it lies wholly within a stream listed before it, one
    // that is exact or that it is not, and that holds more tiles beyond its own than chance bytes
    // would: as many as it holds, or RareChanceTiles(). Chance bytes just before a real stream may
    // begin a candidate that reads on through it, adding a tile or a few of their own; so a
    // candidate that runs on past the listed stream's end, an exact one within one that differs,
    // and one that holds nearly all of that one's tiles may be the real stream, and is listed.
    const std::uint32_t chanceTiles = RareChanceTiles();
    std::vector<TFoundStream> listed;
    std::vector<std::size_t> reaching;  // in listed: those that reach past the candidate's offset
    for (TFoundStream& candidate : candidates) {
        const auto endOf = [](const TFoundStream& s) { return s.Offset + s.Facts.Length; };
        std::erase_if(reaching, [&](std::size_t k) { return endOf(listed[k]) <= candidate.Offset; });
        const bool inside = std::any_of(reaching.begin(), reaching.end(), [&](std::size_t k) {
            const TFoundStream& outer = listed[k];
            return endOf(candidate) <= endOf(outer) && (outer.Exact || !candidate.Exact) &&
                   outer.Facts.Tiles >= candidate.Facts.Tiles + std::min(candidate.Facts.Tiles, chanceTiles);
        });
        if (inside && !all) continue;
        if (!inside) {
            // The one that reaches furthest, the first such on a tie.
            const auto furthest = std::max_element(
                reaching.begin(), reaching.end(),
                [&](std::size_t a, std::size_t b) { return endOf(listed[a]) < endOf(listed[b]); });
            if (furthest != reaching.end()) candidate.Overlaps = listed[*furthest].Offset;
            reaching.push_back(listed.size());
        }
        listed.push_back(std::move(candidate));
    }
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
