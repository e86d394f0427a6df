// The offset conversion on any text, as it arrives by paste or from a script, held against a
// second reading of the same rules written for clarity rather than speed. The two must agree on
// whether the text is an offset and, if it is, on its value. A valid offset must also survive the
// report: printed as the report prints it, in hexadecimal after a dollar sign, it reads back the same.
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "OffsetText.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::int32_t> ModelOffset(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;  // spaces only: a tab is no blank here
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const std::string_view rest = text.substr(i);

    std::string_view digits;
    bool hex = true;
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X'))
        digits = rest.substr(1);
    else if (rest.starts_with("0x") || rest.starts_with("0X"))
        digits = rest.substr(2);
    else
        digits = rest, hex = false;
    if (digits.empty()) return std::nullopt;

    if (hex) {
        std::uint32_t value = 0;
        for (const char c : digits) {
            const int digit = HexDigit(c);
            if (digit < 0 || value > 0x0FFFFFFFu) return std::nullopt;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        // The 32 bits are a signed number, and a minus sign negates them as 32 bits: -$80000000 stays
        // negative.
        if (negative) value = 0u - value;
        return static_cast<std::int32_t>(value);
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 2147483648LL) return std::nullopt;  // beyond either end, whatever the sign
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> expected = ModelOffset(text);
    std::int32_t value = 0x5A5A5A5A;
    const bool valid = TryStrToOffset(text, value);
    ZEDRIN_CHECK(valid == expected.has_value());
    if (!valid) return 0;
    ZEDRIN_CHECK(value == *expected);

    const std::string printed = "$" + IntToHex(static_cast<std::uint32_t>(value), 6);
    std::int32_t again = 0;
    ZEDRIN_CHECK(TryStrToOffset(printed, again) && again == value);
    ZEDRIN_CHECK(TryStrToOffset(std::to_string(value), again) && again == value);
    return 0;
}
