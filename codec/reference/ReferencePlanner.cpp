#include "ReferencePlanner.h"

#include <vector>

#include "PackedFormat.h"
#include "SegmentCoder.h"

namespace {

// A square matrix over the planner's nodes, indexed [from node][to node].
class TNodeMatrix {
public:
    explicit TNodeMatrix(std::uint32_t nodes) : Nodes(nodes), Cells(std::size_t{nodes} * nodes) {}
    std::uint32_t& operator()(std::uint32_t from, std::uint32_t to) {
        return Cells[std::size_t{from} * Nodes + to];
    }
    const std::uint32_t* Row(std::uint32_t from) const { return Cells.data() + std::size_t{from} * Nodes; }

private:
    std::uint32_t Nodes;
    std::vector<std::uint32_t> Cells;
};

}  // namespace

std::uint32_t SegmentCost(TCODEC& codec, std::uint32_t i, std::uint32_t j) {
    return static_cast<std::uint32_t>(
        CodeSegment(codec, static_cast<std::int32_t>(i), static_cast<std::int32_t>(j - i), false));
}

void WriteSegments(TCODEC& codec, bool laterSegmentsMayRepeat) {
    // The first segment starts from a row that no real row equals, since the decoder's previous row
    // is whatever ran before it; with laterSegmentsMayRepeat every later one from the last row of
    // the segment before.
    for (std::uint32_t pos = 0; pos < codec.TileCount; pos += codec.SegLen[pos]) {
        const auto first = static_cast<std::int32_t>(pos);
        if (pos > 0 && laterSegmentsMayRepeat)
            CodeSegmentAfter(codec, first, codec.SegLen[pos], true);
        else
            CodeSegment(codec, first, codec.SegLen[pos], true);
    }
    codec.FlushBits();
}

void PlanSegmentsByRelaxation(TCODEC& codec) {
    const std::uint32_t n = codec.TileCount;
    if (n == 0) return;

    TNodeMatrix cost(n);
    TNodeMatrix predecessor(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = i; j < n; ++j) {
            predecessor(i, j) = i;
            if (j > i) cost(i, j) = SegmentCost(codec, i, j);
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

    codec.TraceSegments(predecessor.Row(0), 0, n - 1);
}

std::uint32_t CompressByRelaxation(TCODEC& codec, TBytes& raw, TBytes& packed, std::int32_t size) {
    codec.LoadTiles(raw, packed, size);
    codec.WriteBits(codec.TileCount, PackedFormat::TileCountBits);
    PlanSegmentsByRelaxation(codec);
    WriteSegments(codec, false);
    return codec.PackedPos;
}
