// The refusals of an offset, as every front end words them; text is the offset as the user gave it.
#pragma once

#include <cstdint>
#include <string>

// what names the bound where it is no offset of a stream ("start").
std::string NegativeOffsetText(const std::string& text, const std::string& what = "offset");

// Hexadecimal from 80000000 on reads as negative, as the window reads it; no file position is.
std::string BeyondLargestOffsetText(const std::string& text, const std::string& what = "offset");

// "offset $5000 lies outside 'x.nes' (4000 bytes)": holder names the data.
std::string OffsetOutsideText(const std::string& text, const std::string& holder, std::uint64_t size);

// "--from $5000 lies beyond the end of 'x.nes' (4000 bytes)": what is the bound as the user gave it.
std::string BeyondEndText(const std::string& what, const std::string& holder, std::uint64_t size);

// "invalid room '12q': give 0 to 2147483647, in decimal, or in hexadecimal after $, x or 0x": what
// names the count, text is as the user gave it.
std::string InvalidCountText(const std::string& text, const char* what, std::uint32_t largest);
