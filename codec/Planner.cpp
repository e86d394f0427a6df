#include <algorithm>

#include "PackedFormat.h"
#include "TCODEC.h"
#include "WideLanes.h"
#include "WidePricer.h"

void TCODEC::LoadTiles(TBytes& raw, TBytes& packed, std::int32_t size) {
    RawData = raw;
    PackedData = packed;
    PackedPos = 0;
    RawPos = 0;

    // Only whole tiles are coded; the caller keeps size below 4096, so at most 255 of them.
    TileCount = static_cast<std::uint8_t>(size / static_cast<std::int32_t>(PackedFormat::TileBytes));
    for (std::uint32_t t = 0; t < TileCount; ++t) {
        PlanesToPixels(std::span<const std::uint8_t, 16>(RawData.subspan(RawPos, PackedFormat::TileBytes)),
                       Pixels[t]);
        RawPos += PackedFormat::TileBytes;
    }
    std::fill(std::begin(SegLen), std::end(SegLen), 1);
}

// One pricing of the tiles serves the planner and the writer.
std::uint32_t TCODEC::Compress(TBytes& raw, TBytes& packed, std::int32_t size) {
    LoadTiles(raw, packed, size);
    WriteBits(TileCount, PackedFormat::TileCountBits);
    const TWidePricer pricer(Pixels, TileCount);
    PlanSegments(pricer);
    WritePlannedSegments(pricer, false);
    return PackedPos;
}

std::uint32_t TCODEC::CompressSmallest(TBytes& raw, TBytes& packed, std::int32_t size) {
    LoadTiles(raw, packed, size);
    WriteBits(TileCount, PackedFormat::TileCountBits);
    const TWidePricer pricer(Pixels, TileCount);
    PlanSmallestSegments(pricer);
    WritePlannedSegments(pricer, true);
    return PackedPos;
}

namespace {

// The cheapest chain of segments from node 0 to every node up to lastNode, where the edge from p
// to j is the segment of tiles p to j - 1. Nodes are taken in order, so each one's planned cost is
// final before its edges are followed; a strictly smaller sum replaces the predecessor, so on equal
// sums the smallest p stays: the longest last segment.
//
// A chain weighs at most MaxTileBits a tile, so every sum fits in 16 bits and eight ends are taken
// at once, as the pricer gives them. The nodes past lastNode hold 0, which no sum is below.
void PlanChains(const TWidePricer& pricer, std::uint32_t lastNode, bool laterRowsMayRepeat,
                std::uint32_t* predecessor) {
    constexpr std::uint32_t Room = TWidePricer::CostsRoom;
    std::uint16_t planned[Room] = {};
    std::uint16_t before[Room] = {};  // the predecessor of each node
    std::uint16_t costs[Room] = {};
    std::fill(planned + 1, planned + lastNode + 1, UINT16_MAX);
    for (std::uint32_t p = 0; p < lastNode; ++p) {
        pricer.CostsFrom(p, lastNode, laterRowsMayRepeat && p > 0, costs);
        const TWideLanes plannedP = WideSplat(planned[p]);
        const TWideLanes node = WideSplat(static_cast<std::uint16_t>(p));
        for (std::uint32_t j = p + 1; j <= lastNode; j += 8) {
            const TWideLanes sum = plannedP + WideLoad(costs + j);
            const TWideLanes was = WideLoad(planned + j);
            const TWideLanes shorter = WideGreaterMask(was, sum);
            WideStore(WideSelect(shorter, sum, was), planned + j);
            WideStore(WideSelect(shorter, node, WideLoad(before + j)), before + j);
        }
    }
    std::copy(before, before + lastNode + 1, predecessor);
}

}  // namespace

// The tile boundaries 0 to N - 1 are the nodes; the edge i -> j is the segment of tiles i to j - 1.
// No edge ends behind the last tile: the chain to node N - 1 prices tiles 0 to N - 2, and the walk
// back lets the last segment take tile N - 1 as well.
void TCODEC::PlanSegments() { PlanSegments(TWidePricer(Pixels, TileCount)); }

void TCODEC::PlanSegments(const TWidePricer& pricer) {
    const std::uint32_t n = TileCount;
    if (n == 0) return;
    std::uint32_t predecessor[256];
    PlanChains(pricer, n - 1, false, predecessor);
    TraceSegments(predecessor, 0, n - 1);
}

// Every tile priced: the nodes run from 0 to N, and the chain to node N is the whole plan.
void TCODEC::PlanSmallestSegments() { PlanSmallestSegments(TWidePricer(Pixels, TileCount)); }

void TCODEC::PlanSmallestSegments(const TWidePricer& pricer) {
    const std::uint32_t n = TileCount;
    if (n == 0) return;
    std::uint32_t predecessor[257];
    PlanChains(pricer, n, true, predecessor);
    TraceSegments(predecessor, 0, n);
}

void TCODEC::TraceSegments(const std::uint32_t* predecessor, std::uint32_t from, std::uint32_t cur) {
    std::uint32_t end = TileCount;  // the last segment runs on to the last tile
    while (cur != from) {
        const std::uint32_t p = predecessor[cur];
        SegLen[p] = static_cast<std::uint8_t>(end - p);
        end = p;
        cur = p;
    }
}
