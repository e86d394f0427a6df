// The plain bit reader: a pair of bytes fetched at a time, the bits taken one by one. The decoder
// takes its bits from a word instead (Decoder.cpp); this one is what the tests hold the counts of
// a decoding to, PackedPos and BitCount as a reader of pairs leaves them.
#pragma once

#include <cstdint>

#include "TCODEC.h"

// The next n bits (at most 16) of codec.PackedData from codec.PackedPos on, most significant first,
// through codec.BitBuffer and codec.BitCount. A byte of a fetched pair that lies beyond the end of
// the data reads as 0.
std::uint16_t ReadBits(TCODEC& codec, std::uint8_t n);

// Reads a slot-0 code after colour c and sets codec.Succ[0][c] to the other colour it names.
void ReadSlot0(TCODEC& codec, std::uint8_t c);

// The members of a colour set (bit c set for colour c) in ascending order, from element 0 on.
TBytes ColorsOf(std::uint8_t colorSet);
