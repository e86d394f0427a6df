// The offsets every front end takes and the words it refuses the others in.
#include <gtest/gtest.h>

#include "OffsetArgument.h"

namespace {

// Decimal, optionally after a space or a plus sign, or hexadecimal after $, x or 0x in either
// case. A bare 1F0 reads as neither and is refused. Numbers above 0x7FFFFFFF get the general
// wording in decimal and their own wording after $. Any minus sign gets the negative wording.
TEST(ParseOffsetText, TakesTheWindowsOffsetsAndRefusesTheRestInOneWording) {
    for (const char* text : {"$1F0", "$1f0", "x1F0", "0x1F0", "0X1f0", "496", " 496", "+496"})
        EXPECT_EQ(ParseOffsetText(text), 0x1F0) << text;
    const std::pair<const char*, const char*> refused[] = {
        {"1F0", "invalid offset '1F0': give it in decimal, or in hexadecimal after $, x or 0x"},
        {"", "invalid offset '': give it in decimal, or in hexadecimal after $, x or 0x"},
        {"$", "invalid offset '$': give it in decimal, or in hexadecimal after $, x or 0x"},
        {"2147483648", "invalid offset '2147483648': give it in decimal, or in hexadecimal after $, x or 0x"},
        {"-1", "offset -1 is negative"},
        {"-$10", "offset -$10 is negative"},
        {"$80000000", "offset $80000000 is beyond the largest offset, $7FFFFFFF"},
    };
    for (const auto& [text, reason] : refused) {
        try {
            ParseOffsetText(text);
            ADD_FAILURE() << text << " was taken";
        } catch (const TOffsetError& error) {
            EXPECT_STREQ(error.what(), reason) << text;
        }
    }
    // Quoted wraps a name in single quotes, as the refusal messages do.
    EXPECT_EQ(Quoted("game.nes"), "'game.nes'");
}

}  // namespace
