// The offset text that a user types or pastes, and the integer texts of the report. Both front
// ends use these, so that an offset means the same in the window and on the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(char ch);

// Decimal, or hexadecimal after $, x, X, 0x or 0X; leading blanks and one sign allowed. False when
// the text is no such number or does not fit 32 bits (hexadecimal values from 80000000 on are
// negative).
bool TryStrToOffset(std::string_view text, std::int32_t& value);

// A count or a byte typed as an offset is, 0 to largest; none for any other text.
std::optional<std::uint32_t> CountOfText(std::string_view text, std::uint32_t largest);

// Capital hexadecimal, zero-padded on the left to at least minDigits, never cut.
std::string IntToHex(std::uint64_t value, int minDigits);

// An offset as messages and listings write it: "$" and at least six digits, as the report's interval.
std::string OffsetHex(std::uint64_t value);

// "s" after a count other than one: "1 tile", "2 tiles".
std::string CountedNoun(std::uint64_t count, const char* noun);
