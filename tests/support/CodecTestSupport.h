// Helpers that the codec's tests share.
#pragma once

#include <algorithm>
#include <cstring>

#include "TCODEC.h"

// The row state that a test's codec operations share, as those of one run of the program do.
inline TRowState TestRows = TRowState::NoColorRow();

// The row state as it is when the program starts.
inline void ResetPrevRow() { TestRows = TRowState::NoColorRow(); }

struct TDecoded {
    TBytes Raw;  // the tiles produced, 16 a tile
    TDecompressCounts Counts;
};

// Decodes with a fresh codec, from TestRows, into a raw array of the window's capacity.
inline TDecoded Decode(TBytes packed) {
    TBytes raw(16383, 0);
    TCODEC codec(TestRows);
    const TDecompressCounts counts = codec.Decompress(packed, raw);
    raw.resize(counts.Produced);
    return {raw, counts};
}
