// The numbers of a BPS: 7 bits a byte, least significant first, the top bit set on the last byte,
// and 1 taken off after each byte that is not the last, so that every number has one coding only
// (128 is 00 80, 16512 is 00 00 80).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

void WriteBpsNumber(std::vector<std::uint8_t>& out, std::uint64_t value);

// The bytes WriteBpsNumber takes for value.
std::size_t BpsNumberBytes(std::uint64_t value);

// The number at bytes[at], moving at past it. Refuses (TPatchError) a number that bytes end
// within (CutShort) or that does not fit 64 bits (Malformed); at is then left where it was.
std::uint64_t ReadBpsNumber(std::span<const std::uint8_t> bytes, std::size_t& at);
