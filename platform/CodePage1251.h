// The 8-bit form of the program's Russian texts: code page 1251, in which the clipboard report and
// the typed characters of the offset field travel. The program's own texts are UTF-8.
#pragma once

#include <string>
#include <string_view>

// A character that code page 1251 lacks, or a byte that is no UTF-8, becomes a question mark.
std::string Utf8ToCp1251(std::string_view utf8);
std::string Cp1251ToUtf8(std::string_view text);
