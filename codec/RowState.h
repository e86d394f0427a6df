// The row that a decoding's repeated rows copy, carried from one codec operation to the next.
#pragma once

#include <cstdint>

// The last row decoded or coded, one colour a byte. The coder refills it at every segment and the
// decoder never resets it, so a decoding starts with whatever the codec operation before it left
// here. Whoever runs codec operations owns one: a run of the window keeps a single one for all its
// commands; every other caller starts each decoding from a fresh one.
struct TRowState {
    std::uint8_t PrevRow[8];

    // The row that a run of the program starts with: 0xFF is no colour, so no real row equals it.
    static constexpr TRowState NoColorRow() { return {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}; }
};
