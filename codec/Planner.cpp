#include <algorithm>

#include "PackedFormat.h"
#include "TCODEC.h"

std::uint32_t TCODEC::Compress(TBytes& raw, TBytes& packed, std::int32_t size) {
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

    WriteBits(TileCount, PackedFormat::TileCountBits);
    PlanSegments();
    for (std::uint32_t pos = 0; pos < TileCount; pos += SegLen[pos]) CodeSegment(pos, SegLen[pos], true);
    FlushBits();
    return PackedPos;
}

std::uint32_t TCODEC::SegmentCost(std::uint32_t i, std::uint32_t j) {
    return static_cast<std::uint32_t>(
        CodeSegment(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j - i), false));
}

// The tile boundaries 0 to N - 1 are the nodes; the edge i -> j is the segment of tiles i to j - 1.
// No edge ends behind the last tile: the chain to node N - 1 prices tiles 0 to N - 2, and the walk
// back lets the last segment take tile N - 1 as well.
void TCODEC::PlanSegments() {
    const std::uint32_t n = TileCount;
    if (n == 0) return;

    TNodeMatrix cost(n);
    TNodeMatrix predecessor(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = i; j < n; ++j) {
            predecessor(i, j) = i;
            if (j > i) cost(i, j) = SegmentCost(i, j);
        }
    }

    // Only forward edges exist, so the triples with i < k < j are the only ones that read defined
    // entries. The strict test keeps the earlier, smaller k on equal sums: the longer last segment.
    // A chain weighs at most 254 * 211 bits, so the sums never wrap.
    for (std::uint32_t k = 0; k < n; ++k) {
        for (std::uint32_t i = 0; i < k; ++i) {
            const std::uint32_t toK = cost(i, k);
            for (std::uint32_t j = k + 1; j < n; ++j) {
                const std::uint32_t s = toK + cost(k, j);
                if (s < cost(i, j)) {
                    predecessor(i, j) = predecessor(k, j);
                    cost(i, j) = s;
                }
            }
        }
    }

    TraceSegments(predecessor, 0, n - 1);
}

void TCODEC::TraceSegments(const TNodeMatrix& predecessor, std::uint32_t from, std::uint32_t cur) {
    std::uint32_t end = TileCount;  // not N - 1: the last segment runs on to the last tile
    while (cur != from) {
        const std::uint32_t p = predecessor(from, cur);
        SegLen[p] = static_cast<std::uint8_t>(end - p);
        end = p;
        cur = p;
    }
}
