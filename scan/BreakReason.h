// Why the scan passes over a stream, in the words of someone who knows the format: the text that
// `zedrin info` prints after "breaks rule N: " and gives as the reason of its JSON.
#pragma once

#include <cstdint>
#include <string>

#include "StreamRules.h"

// Empty when the stream keeps every rule; bytesPastEnd is what rule 8 tells, minTiles the least
// tile count that rule 1 asked for, and minTilesOption what the caller asks for it with
// ("--min-tiles"), so that the reason names the caller's own option.
std::string BreakReason(const TStreamFacts& facts, std::uint32_t bytesPastEnd, std::uint32_t minTiles,
                        const std::string& minTilesOption);
