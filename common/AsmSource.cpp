/*
 * Renders a packed stream as assembler source: a comment line with the counts, then .byte lines.
 */
#include "AsmSource.h"

#include "OffsetText.h"

namespace {

constexpr std::size_t AsmBytesPerLine = 16;

}  // namespace

std::string AsmSource(std::span<const std::uint8_t> stream, std::uint32_t tileCount) {
    std::string text = "; packed stream: " + CountedNoun(tileCount, "tile") + ", " +
                       CountedNoun(stream.size(), "byte") + "\n";
    for (std::size_t i = 0; i < stream.size(); ++i) {
        text += i % AsmBytesPerLine == 0 ? ".byte " : ",";
        text += "$" + IntToHex(stream[i], 2);
        // Ends a line after its sixteenth byte or after the stream's last: 20 bytes give lines of
        // 16 and 4.
        if (i % AsmBytesPerLine == AsmBytesPerLine - 1 || i + 1 == stream.size()) text += "\n";
    }
    return text;
}
