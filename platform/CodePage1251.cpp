/*
 * Converts text between UTF-8 and code page 1251. Bytes below 0x80 are the same in both. The upper
 * half goes through one table, indexed by the byte in one direction and searched in the other. A
 * character the code page lacks becomes '?'.
 */
#include "CodePage1251.h"

namespace {

// Bytes 0x80-0xFF; 0x98 is unassigned and reads as the replacement character.
constexpr char16_t UpperHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

char ToCp1251(char32_t ch) {
    if (ch < 0x80) return static_cast<char>(ch);
    for (int i = 0; i < 128; ++i) {
        // The replacement character is never matched, so it, and any invalid UTF-8 read as it,
        // becomes '?'.
        if (UpperHalf[i] == ch && ch != 0xFFFD) return static_cast<char>(0x80 + i);
    }
    return '?';
}

// The code point that starts at utf8[at], and how many bytes it takes; an invalid sequence is one
// byte that no code page holds.
char32_t NextCodePoint(std::string_view utf8, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char first = byte(at);
    length = 1;
    if (first < 0x80) return first;
    const std::size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
    // A continuation byte (0x80 to 0xBF) standing as a lead, or a sequence cut off by the text's
    // end, reads as one invalid byte.
    if (needed == 0 || at + needed > utf8.size()) return 0xFFFD;
    // The lead keeps its low 7 - needed bits: for D0 96 that is 0x10, and then 0x10 << 6 | 0x16
    // gives 0x416.
    char32_t point = first & (0x7F >> needed);
    for (std::size_t i = 1; i < needed; ++i) {
        // A bad continuation byte leaves length at 1, so that byte is read again as a start.
        if ((byte(at + i) & 0xC0) != 0x80) return 0xFFFD;
        point = point << 6 | (byte(at + i) & 0x3F);
    }
    length = needed;
    return point;
}

// Three bytes suffice, because every point passed in is a byte below 0x80 or a table entry below
// 0x10000.
void AppendUtf8(std::string& text, char32_t point) {
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xC0 | point >> 6);
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | point >> 12);
        text += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    }
}

}  // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string bytes;
    // Each code point gives exactly one byte; NextCodePoint sets length, which moves at on.
    for (std::size_t at = 0, length = 0; at < utf8.size(); at += length)
        bytes += ToCp1251(NextCodePoint(utf8, at, length));
    return bytes;
}

std::string Cp1251ToUtf8(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size() * 2);
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        AppendUtf8(utf8, byte < 0x80 ? byte : UpperHalf[byte - 0x80]);
    }
    return utf8;
}
