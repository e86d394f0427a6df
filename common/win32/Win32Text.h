// The texts of the Win32 API: UTF-16 names and messages, which the rest of the program keeps in
// UTF-8. Windows only; no Qt.
#pragma once

#include <string>
#include <string_view>

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// The system's message for a GetLastError code, in UTF-8, without the closing full stop and line
// break, so that it reads as the end of a sentence of ours.
std::string Win32Reason(unsigned long error);
