/*
 * Builds the refusal messages for offsets and counts. Each one quotes the user's text as given,
 * and gives sizes through CountedNoun so that one byte and many bytes both read right.
 */
#include "OffsetErrors.h"

#include "OffsetText.h"

std::string NegativeOffsetText(const std::string& text, const std::string& what) {
    return what + " " + text + " is negative";
}

std::string BeyondLargestOffsetText(const std::string& text, const std::string& what) {
    return what + " " + text + " is beyond the largest offset, $7FFFFFFF";
}

std::string OffsetOutsideText(const std::string& text, const std::string& holder, std::uint64_t size) {
    return "offset " + text + " lies outside " + holder + " (" + CountedNoun(size, "byte") + ")";
}

std::string BeyondEndText(const std::string& what, const std::string& holder, std::uint64_t size) {
    return what + " lies beyond the end of " + holder + " (" + CountedNoun(size, "byte") + ")";
}

std::string InvalidCountText(const std::string& text, const char* what, std::uint32_t largest) {
    // what is a plain C string, so the first piece is made a std::string before + can join the
    // pieces.
    return std::string("invalid ") + what + " '" + text + "': give 0 to " + std::to_string(largest) +
           ", in decimal, or in hexadecimal after $, x or 0x";
}
