/*
 * Turns the rule that a scanned stream broke, as recorded in its TStreamFacts, into an English
 * sentence. BreakReason switches on the rule number: 0 gives the empty text, 1 to 7 each have
 * their own wording built from the fields of TRuleBreak, and any other number is worded as running
 * past the end of the file. Two helpers shape the pieces: ColorsText lists the colours of a
 * four-bit set, and SegmentText names one tile or a range of tiles.
 */
#include "BreakReason.h"

#include <vector>

#include "OffsetText.h"

namespace {

// "none", "2", "1 and 3", "0, 1 and 3".
std::string ColorsText(std::uint8_t colorSet) {
    // Bit c of colorSet stands for colour c, and only the low four bits are read. For example,
    // 0b1011 gives "0, 1 and 3": the last two names are joined by "and" and the others by commas.
    std::vector<std::string> names;
    for (int c = 0; c < 4; ++c)
        if (colorSet & (1u << c)) names.push_back(std::to_string(c));
    if (names.empty()) return "none";
    std::string text = names[0];
    for (std::size_t i = 1; i < names.size(); ++i)
        text += (i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

std::string SegmentText(const TRuleBreak& broken) {
    // A segment of one tile has FirstTile equal to Tile and takes the singular wording; FirstTile
    // 2 with Tile 5 gives "the segment of tiles 2-5".
    return broken.FirstTile == broken.Tile ? "the segment of tile " + std::to_string(broken.Tile)
                                           : "the segment of tiles " + std::to_string(broken.FirstTile) +
                                                 "-" + std::to_string(broken.Tile);
}

}  // namespace

std::string BreakReason(const TStreamFacts& facts, std::uint32_t bytesPastEnd, std::uint32_t minTiles,
                        const std::string& minTilesOption) {
    const TRuleBreak& broken = facts.Break;
    switch (broken.Rule) {
        case 0:
            return "";
        case 1:
            // For example, a stream of 2 tiles, with minTiles 4 and minTilesOption "--min-tiles",
            // reads "it holds " + CountedNoun(2, "tile") + ", fewer than the 4 that the scan asks
            // for (--min-tiles)".
            return "it holds " + CountedNoun(facts.Tiles, "tile") + ", fewer than the " +
                   std::to_string(minTiles) + " that the scan asks for (" + minTilesOption + ")";
        case 2:
            return "tile 0 keeps the tables in force instead of opening with a table header";
        case 3:
            return "its first row repeats the row before the stream, which depends on what ran before it";
        case 4:
            return "in " + SegmentText(broken) + ", the header names " + ColorsText(broken.Declared) +
                   " as the colours that follow colour " + std::to_string(broken.Color) +
                   ", but in its rows colour " + std::to_string(broken.Color) + " is followed by " +
                   ColorsText(broken.Occurring);
        case 5:
            return "in " + SegmentText(broken) + ", colour " + std::to_string(broken.Color) +
                   " has three successors and puts " + std::to_string(broken.Slot0Color) +
                   " in slot 0, but " + std::to_string(broken.OtherColor) + " follows it more often (" +
                   std::to_string(broken.OtherCount) + " times against " + std::to_string(broken.Slot0Count) +
                   ")";
        case 6:
            return "row " + std::to_string(broken.Row) + " of tile " + std::to_string(broken.Tile) +
                   " is coded in full, yet it equals the row before it";
        case 7:
            return "the padding bits after its last tile are not all 0";
        // Every rule number above 7 lands here, including rule 8, and it is the only case that
        // uses bytesPastEnd.
        default:
            return "it runs " + CountedNoun(bytesPastEnd, "byte") + " past the end of the file";
    }
}
