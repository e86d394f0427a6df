/*
 * Prints text on stream, followed by a newline.
 */
#include "CommandStreams.h"

void PrintLine(std::FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
    std::fputc('\n', stream);
}
