// Sheets as programs other than this one leave them.
#pragma once

#include <cstddef>
#include <string>

#include "Bytes.h"

// The sheet as a paint program that keeps only pixels saves it: every text chunk left out.
inline TBytes WithoutTextChunks(const TBytes& png) {
    TBytes kept(png.begin(), png.begin() + 8);
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length =
            std::size_t{png[at]} << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        const std::size_t end = at + 12 + length;
        if (std::string(png.begin() + at + 4, png.begin() + at + 8) != "tEXt")
            kept.insert(kept.end(), png.begin() + at, png.begin() + end);
        at = end;
    }
    return kept;
}
