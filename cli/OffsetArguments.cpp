/*
 * Reads OFFSET operands and turns an offset refusal into a bad-input command error. In a batch,
 * each text that cannot be read is kept with its message instead.
 */
#include "OffsetArguments.h"

#include "ExitStatus.h"
#include "OffsetArgument.h"

std::int32_t ParseOffsetArgument(const std::string& text) {
    try {
        return ParseOffsetText(text);
    } catch (const TOffsetError& error) {
        throw TCliError(ExitBadInput, error.what());
    }
}

std::vector<TOffsetArgument> ParseOffsetArguments(const std::vector<std::string>& texts) {
    if (texts.empty()) return {{"$0", 0, ""}};
    std::vector<TOffsetArgument> offsets;
    for (const std::string& text : texts) {
        try {
            offsets.push_back({text, ParseOffsetArgument(text), ""});
        } catch (const TCliError& error) {
            // A lone text ends the command with its error rather than becoming a fault entry.
            if (texts.size() == 1) throw;
            offsets.push_back({text, std::nullopt, error.what()});
        }
    }
    return offsets;
}
