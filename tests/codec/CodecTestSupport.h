// Helpers that the codec's tests share.
#pragma once

#include <algorithm>
#include <cstring>

#include "TCODEC.h"

// PrevRow as it is when the program starts.
inline void ResetPrevRow() { std::fill(std::begin(PrevRow), std::end(PrevRow), 0xFF); }

struct TDecoded {
    TBytes Raw;  // the tiles produced, 16 a tile
    TDecompressCounts Counts;
};

// Decodes with a fresh codec into a raw array of the window's capacity.
inline TDecoded DecodeStream(TBytes packed) {
    TBytes raw(16383, 0);
    TCODEC codec;
    const TDecompressCounts counts = codec.Decompress(packed, raw);
    raw.resize(counts.Produced);
    return {raw, counts};
}
