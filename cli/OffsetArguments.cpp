#include "OffsetArguments.h"

#include "ExitStatus.h"
#include "OffsetErrors.h"
#include "OffsetText.h"

std::int32_t ParseOffsetArgument(const std::string& text) {
    std::int32_t offset;
    if (!TryStrToOffset(text, offset))
        throw TCliError(ExitBadInput, "invalid offset '" + text +
                                          "': give it in decimal, or in hexadecimal after $, x or 0x");
    if (offset >= 0) return offset;
    if (text.find('-') != std::string::npos) throw TCliError(ExitBadInput, NegativeOffsetText(text));
    throw TCliError(ExitBadInput, BeyondLargestOffsetText(text));
}

std::vector<TOffsetArgument> ParseOffsetArguments(const std::vector<std::string>& texts) {
    if (texts.empty()) return {{"$0", 0, ""}};
    std::vector<TOffsetArgument> offsets;
    for (const std::string& text : texts) {
        try {
            offsets.push_back({text, ParseOffsetArgument(text), ""});
        } catch (const TCliError& error) {
            if (texts.size() == 1) throw;
            offsets.push_back({text, std::nullopt, error.what()});
        }
    }
    return offsets;
}
