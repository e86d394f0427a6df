// The planner in its plain form: every run of consecutive tiles coded once to be priced, and an
// all-pairs shortest-path relaxation over a cost and a predecessor matrix. Cubic in the tile
// count, so the programs plan with TCODEC::PlanSegments; this one stays as the reference that the
// tests, the fuzzers and the benchmarks hold it against.
#pragma once

#include "TCODEC.h"

// The bits of tiles i to j - 1 as one segment of their own, as CodeSegment counts them.
std::uint32_t SegmentCost(TCODEC& codec, std::uint32_t i, std::uint32_t j);

// Codes the segments of codec.SegLen in tile order with CodeSegment, then flushes the bits. A
// segment after the first is coded with CodeSegmentAfter when laterSegmentsMayRepeat.
void WriteSegments(TCODEC& codec, bool laterSegmentsMayRepeat);

// Fills codec.SegLen for the tiles in codec.Pixels, exactly as TCODEC::PlanSegments must.
void PlanSegmentsByRelaxation(TCODEC& codec);

// Compress, planning with PlanSegmentsByRelaxation.
std::uint32_t CompressByRelaxation(TCODEC& codec, TBytes& raw, TBytes& packed, std::int32_t size);
