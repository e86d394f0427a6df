// An offset as a user gives it, an argument of a command or the text of a field, read as the
// window reads it, and the refusal of one that cannot be taken; and a name as messages quote it.
// Every front end takes offsets through these, so that each refuses the same texts in the same words.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// An offset text that gives no offset: no number, or one that reads as negative. Its text is the
// reason, in the words every front end shows.
class TOffsetError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The offset of text: decimal, or hexadecimal after $, x or 0x (TryStrToOffset). Refused with
// TOffsetError when it is no number ("invalid offset 'x': give it in decimal, ...") and when it
// reads as negative: a sign, or hexadecimal from 80000000 on, as the window reads it.
std::int32_t ParseOffsetText(const std::string& text);

// 'name', as every message names a file.
std::string Quoted(const std::string& name);
