// The 8-bit form of the program's Russian texts: code page 1251, in which the clipboard report and
// the typed characters of the offset field travel.
#pragma once

#include <QString>
#include <string>
#include <string_view>

// A character that code page 1251 lacks becomes a question mark.
std::string Utf8ToCp1251(std::string_view utf8);
std::string UnicodeToCp1251(const QString& text);
QString Cp1251ToUnicode(std::string_view text);
