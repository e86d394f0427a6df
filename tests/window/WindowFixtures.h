// What the window's tests under Qt Test and those on every system both take: a packed stream to
// decompress and a probe of the files that a command holds open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileStream.h"
#include "PlatformError.h"

// True while some stream of ours holds the file open for reading: creating it is then refused.
inline bool IsHeldOpen(const std::string& path) {
    try {
        const auto probe = TFile::Create(path);  // dropped unclosed: the file stays as it was
        return false;
    } catch (const TPlatformError&) {
        return true;
    }
}

// A packed stream of 160 tiles of colour 0 whose decoding fetches exactly 500 bytes: 159 tiles that
// code their eight rows (25 bits each) and one that repeats the previous row (9 bits), after the
// 8-bit tile count, 3992 bits in all. The tables stay empty, so every coded row is one colour.
inline std::string FiveHundredByteStream() {
    std::vector<bool> bits;
    auto put = [&](std::uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) bits.push_back(((value >> i) & 1u) != 0);
    };
    put(160, 8);
    for (int t = 0; t < 159; ++t) {
        put(1, 1);  // keep the tables in force
        for (int r = 0; r < 8; ++r) put(0, 3);
    }
    put(1, 1);
    put(0xFF, 8);
    std::string bytes((bits.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) bytes[i / 8] = static_cast<char>(bytes[i / 8] | (0x80 >> (i % 8)));
    return bytes;
}
