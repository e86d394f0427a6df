/*
 * Checks three helpers that the command line uses. TryStrToOffset reads an offset in decimal, or
 * in hexadecimal after $, x, X, 0x or 0X, and must refuse any other text. IntToHex pads to a least
 * number of digits. DecompressReport builds its interval text from such hex strings. Hex text of
 * up to 32 bits wraps into the signed 32-bit result, so $FFFFFFFF reads as -1 and $80000000 as
 * INT32_MIN.
 */
#include <gtest/gtest.h>

#include "OffsetText.h"
#include "Report.h"

namespace {

TEST(TryStrToOffset, AcceptsDecimalAndPrefixedHexadecimal) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"$1A2B", 6699},
        {"$1a2b", 6699},
        {"6699", 6699},
        {"x1A2B", 6699},
        {"X1a2b", 6699},
        {"0x1A2B", 6699},
        {"0X1A2B", 6699},
        {"+6699", 6699},
        {"  6699", 6699},
        {"$0", 0},
        {"0", 0},
        {"007", 7},
        {"-5", -5},
        {"-$10", -16},
        {"$0000000012", 0x12},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"-$80000000", INT32_MIN},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$1000000", 16777216},
        {"-0", 0},
        {"$ff", 255},
        {"0xf", 15},
    };
    for (const auto& [text, expected] : cases) {
        // Starting from 12345 shows that each accepted text writes the value, even where the
        // result is 0.
        std::int32_t value = 12345;
        EXPECT_TRUE(TryStrToOffset(text, value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
}

TEST(TryStrToOffset, RefusesEverythingElse) {
    // $100000000 needs 33 bits and 2147483648 is one past INT32_MAX, so both overflow. Leading
    // spaces pass, but a tab, a trailing space or a space after the sign do not.
    const char* cases[] = {"",   "1A2B", "$",    "$$1", "$100000000", "2147483648", "-2147483649",
                           " ",  "+",    "-",    "x",   "0x",         "6699 ",      "- 5",
                           "$g", "12a",  "$1 2", "++1", "+-1",        "0b1",        "99999999999999999999",
                           "\t1"};
    for (const char* text : cases) {
        std::int32_t value = 12345;
        EXPECT_FALSE(TryStrToOffset(text, value)) << '"' << text << '"';
    }
}

TEST(IntToHex, PadsToTheLeastDigitsAndNeverCuts) {
    EXPECT_EQ(IntToHex(0, 6), "000000");
    EXPECT_EQ(IntToHex(0x1A2B, 6), "001A2B");
    EXPECT_EQ(IntToHex(0x1000000, 6), "1000000");
    EXPECT_EQ(IntToHex(0xFFFFFFFFull, 6), "FFFFFFFF");
    EXPECT_EQ(IntToHex(0x100000000ull, 6), "100000000");
}

TEST(DecompressReport, GivesTheSizeAndTheInterval) {
    // The end is the offset plus the size less one: 6699 + 500 - 1 = 7198, which is $1C1E.
    EXPECT_EQ(DecompressReport(6699, 500),
              "Размер архива - 500 байт\r\nАрхив находятся в интервале - $001A2B - $001C1E");
    EXPECT_EQ(DecompressReport(16777216, 2),
              "Размер архива - 2 байт\r\nАрхив находятся в интервале - $1000000 - $1000001");
    // A negative offset prints as unsigned; the end is reckoned in 64 bits.
    EXPECT_EQ(DecompressReport(-1, 4),
              "Размер архива - 4 байт\r\nАрхив находятся в интервале - $FFFFFFFF - $000002");
}

}  // namespace
