/*
 * Parses offsets as the window does and formats hexadecimal and counted nouns. TryStrToOffset
 * skips leading blanks and one sign, then reads hexadecimal after a $, x or 0x prefix (ParseHex)
 * and decimal otherwise (ParseDecimal). Hexadecimal keeps its raw 32-bit pattern, while decimal is
 * range-checked by its sign. CountOfText narrows the result to 0 to largest.
 */
#include "OffsetText.h"

int HexDigitValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

namespace {

bool ParseHex(std::string_view digits, std::uint32_t& value) {
    if (digits.empty()) return false;
    value = 0;
    for (const char ch : digits) {
        const int digit = HexDigitValue(ch);
        // Checked before multiplying: above 0x0FFFFFFF, times 16 would lose the top bits, so a
        // ninth significant digit fails while leading zeros still pass.
        if (digit < 0 || value > 0x0FFFFFFFu) return false;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
}

// The magnitude of a decimal text, capped just above what any 32-bit value needs.
bool ParseDecimal(std::string_view digits, std::uint64_t& magnitude) {
    if (digits.empty()) return false;
    magnitude = 0;
    for (const char ch : digits) {
        if (ch < '0' || ch > '9') return false;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(ch - '0');
        // The clamp to 0x80000001 keeps long texts from overflowing and stays above both sign
        // limits, so such a value is always refused.
        if (magnitude > 0x80000000u) magnitude = 0x80000001u;
    }
    return true;
}

}  // namespace

bool TryStrToOffset(std::string_view text, std::int32_t& value) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::string_view rest = text.substr(pos);

    std::size_t prefix = 0;
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X'))
        prefix = 1;
    else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        prefix = 2;

    if (prefix != 0) {
        std::uint32_t bits;
        if (!ParseHex(rest.substr(prefix), bits)) return false;
        // Negates the 32-bit pattern: -$10 gives 0xFFFFFFF0, which reads as -16.
        if (negative) bits = 0u - bits;
        value = static_cast<std::int32_t>(bits);
        return true;
    }

    std::uint64_t magnitude;
    if (!ParseDecimal(rest, magnitude)) return false;
    // The negative side reaches one further: -2147483648 fits and 2147483648 does not.
    const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    if (magnitude > limit) return false;
    value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                               : static_cast<std::int64_t>(magnitude));
    return true;
}

std::string OffsetHex(std::uint64_t value) { return "$" + IntToHex(value, 6); }

std::optional<std::uint32_t> CountOfText(std::string_view text, std::uint32_t largest) {
    std::int32_t value;
    // Hexadecimal from $80000000 on reads negative, so it is refused here just as a minus sign is.
    if (!TryStrToOffset(text, value) || value < 0 || static_cast<std::uint32_t>(value) > largest)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::string IntToHex(std::uint64_t value, int minDigits) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), Digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    // Only pads: a longer number keeps all its digits, so 0x1234567 with six digits gives 1234567.
    if (static_cast<int>(text.size()) < minDigits) text.insert(0, minDigits - text.size(), '0');
    return text;
}

std::string CountedNoun(std::uint64_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}
