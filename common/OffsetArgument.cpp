/*
 * Turns an offset text into a non-negative offset, or throws TOffsetError in words that say why;
 * also quotes names for messages.
 */
#include "OffsetArgument.h"

#include "OffsetErrors.h"
#include "OffsetText.h"

std::int32_t ParseOffsetText(const std::string& text) {
    std::int32_t offset;
    if (!TryStrToOffset(text, offset))
        throw TOffsetError("invalid offset '" + text +
                           "': give it in decimal, or in hexadecimal after $, x or 0x");
    if (offset >= 0) return offset;
    // Without a minus sign, a value can only come out negative as hexadecimal from $80000000 on.
    if (text.find('-') != std::string::npos) throw TOffsetError(NegativeOffsetText(text));
    throw TOffsetError(BeyondLargestOffsetText(text));
}

std::string Quoted(const std::string& name) {
    std::string text = name;
    text.insert(text.begin(), '\'');
    text.push_back('\'');
    return text;
}
