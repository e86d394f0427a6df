// Finding the packed streams in an image: every offset of a range checked against the stream
// rules, on every processor the process may use for a large range, and each stream found tried
// against the coder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "StreamRules.h"

// The most threads a scan may be asked for: more than any machine here has processors.
inline constexpr unsigned MaxScanThreads = 1024;

// How the scan finds the offsets whose candidates keep every rule.
enum class TOffsetReading {
    Quick,  // offsets judged in blocks and their candidates read three side by side (OffsetJudge.h)
    Plain,  // CheckStream at every offset: the reference that the quick judge is held to
};

struct TScanOptions {
    std::uint32_t MinTiles = DefaultMinTiles;
    bool All = false;  // list the candidates that lie within a stream already listed too
    std::uint64_t From = 0;
    std::uint64_t To = UINT64_MAX;  // the end of the image at most
    unsigned Threads = 0;           // 0: one a processor that the process may use (UsableCpus)
    TOffsetReading Reading = TOffsetReading::Quick;
};

// A stream read whole: the facts of its rules, its tiles, and whether Compress gives them back as
// its very bytes.
struct TInspectedStream {
    TStreamFacts Facts;
    TBytes Tiles;  // planar, 16 bytes a tile
    bool Exact = false;
};

struct TFoundStream : TInspectedStream {
    std::uint64_t Offset = 0;
    // Listed though it begins inside the stream listed at this offset, since it runs on past
    // that one's end, is exact where that one is not, or holds nearly all of its tiles: chance
    // bytes just before a real stream may begin a candidate that reads on into it, or through it,
    // and that must not hide the stream.
    std::optional<std::uint64_t> Overlaps;
    // Candidates of at least its tile count (exact ones, where it is exact) per MiB of random
    // bytes, as measured (ChanceTable.h); none where the measurement met none.
    std::optional<double> Chance;
};

// Called on the scanning thread now and then with the offsets checked so far.
using TScanProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Every candidate of image whose offset lies in [From, To), each read whole, tried against the coder
// and given its Chance, in increasing order of offset; none says what it overlaps, as that hangs on
// the candidates of the whole image (ListStreams). A part of an image scanned apart gives the
// candidates of the whole image there, as long as it holds one read window
// (PackedFormat::ReadWindowBytes) past To, or the image's end: no stream is longer.
std::vector<TFoundStream> ScanCandidates(std::span<const std::uint8_t> image, const TScanOptions& options,
                                         const TScanProgress& progress = {});

// Of candidates read whole, in any order (those of the parts of an image scanned apart, say),
// those that ScanImage lists, in increasing order of offset, with Overlaps set; all: every one,
// those it would leave out unmarked. A candidate is left out, unless all, only where it lies wholly
// within a stream listed before it that is exact or that it is not, and that holds at least as
// many tiles more than it as it holds, or RareChanceTiles() more (ChanceTable.h); any other that
// begins inside a listed stream says which in Overlaps.
std::vector<TFoundStream> ListStreams(std::vector<TFoundStream> candidates, bool all);

// The streams of image whose offsets lie in [From, To), in increasing order of offset: the
// listing of its candidates. The streams themselves may run on past To.
std::vector<TFoundStream> ScanImage(std::span<const std::uint8_t> image, const TScanOptions& options,
                                    const TScanProgress& progress = {});

// Reads the stream that begins at data[0] whole, whatever rule it breaks, and tries its tiles
// against the default planner.
TInspectedStream InspectStream(std::span<const std::uint8_t> data, std::uint32_t minTiles);

// Whether the default planner's Compress of the tiles of the stream that begins at data[0] gives
// back exactly its bytes.
bool RecompressesExactly(std::span<const std::uint8_t> data, const TStreamFacts& facts,
                         std::span<const std::uint8_t> tiles);
