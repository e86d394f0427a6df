// The segment coder in its plain form: a segment's tables built from its pixels and each row coded
// against them, counting every bit as it goes. Compress writes from its pricing instead
// (SegmentWriter.cpp); this one is what the tests, the fuzzers and the plain planner hold it to.
#pragma once

#include <cstdint>

#include "TCODEC.h"

// Codes tiles firstTile to firstTile + tileCount - 1 of codec.Pixels as one segment, from a table
// header on, and returns its bits; with emit they are written too. Counting and writing share every
// step, so the cost is by construction what the same call writes. The segment stands alone: its
// first row is sent in full whatever row came before. codec.PrevRow is left as its last row.
std::int32_t CodeSegment(TCODEC& codec, std::int32_t firstTile, std::int32_t tileCount, bool emit);

// As CodeSegment, but from the row that codec.PrevRow holds, the last row before the segment: the
// segment's first row is sent as a repeat when it equals that row. The decoder keeps its previous
// row across table headers, so such a segment may follow another.
std::int32_t CodeSegmentAfter(TCODEC& codec, std::int32_t firstTile, std::int32_t tileCount, bool emit);
