// Helpers that the codec's tests share.
#pragma once

#include <algorithm>
#include <cstring>

#include "TCODEC.h"

// The row state that a test's codec operations share, as those of one run of the program do. Each
// test starts from the row a fresh run starts with (the support resets it before every test).
extern TRowState TestRows;

// The row state as it is when the program starts, for a test that means a fresh run part way.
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
