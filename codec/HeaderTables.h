// A colour's entry in a table header, known from its first five bits, with everything that reading
// rows needs of it: shared by the decoder, the stream rules' reader and the scan's quick judge.
#pragma once

#include <array>
#include <cstdint>

#include "PackedFormat.h"

namespace HeaderTables {

using PackedFormat::OtherColors;

inline constexpr std::uint8_t Stay = PackedFormat::StaySlot;
inline constexpr std::uint32_t StepBits = PackedFormat::MaxPixelCodeBits;

// A pixel code after a colour of n successors, by the next three bits: the slot it names (Stay when
// the colour stays) and its length; nothing after a colour without successors.
using TCodeStep = PackedFormat::TLeadingCode;
constexpr std::array<std::array<TCodeStep, 1u << StepBits>, 4> MakeCodeSteps() {
    std::array<std::array<TCodeStep, 1u << StepBits>, 4> steps{};
    for (std::uint32_t n = 1; n < 4; ++n) {
        const auto named = [n](std::uint32_t code, std::uint32_t len) {
            return PackedFormat::SlotOfPixelCode(n, code, len);
        };
        for (std::uint32_t next = 0; next < (1u << StepBits); ++next)
            steps[n][next] = PackedFormat::LeadingCode(next, StepBits, named);
    }
    return steps;
}
inline constexpr std::array<std::array<TCodeStep, 1u << StepBits>, 4> CodeSteps = MakeCodeSteps();

// A colour's header entry, known from its first five bits, with everything the rows need of it.
// Steps gives, for the next three bits of a row, the colour that the pixel code names in the low
// two bits and the code's length above them. A colour without successors has steps of length 0
// that keep it: the decoder fills the rest of the row with it and reads nothing.
struct THeaderEntry {
    std::uint8_t Len = 0;
    std::uint8_t Count = 0;
    std::uint8_t Slots[3] = {};
    std::uint8_t Successors = 0;  // bit d for each colour d named
    std::uint8_t Steps[1u << StepBits] = {};
};

inline constexpr std::uint32_t HeaderEntryBits = 5;

constexpr THeaderEntry EntryOf(std::uint8_t c, std::uint32_t bits) {
    THeaderEntry entry;
    const auto bit = [&](std::uint32_t i) { return (bits >> (HeaderEntryBits - 1 - i)) & 1; };
    constexpr std::uint32_t slot0Bits = HeaderEntryBits - PackedFormat::SuccessorCountBits;
    entry.Count = static_cast<std::uint8_t>(bits >> slot0Bits);
    entry.Len = PackedFormat::SuccessorCountBits;
    if (entry.Count != 0) {
        const TCodeStep slot0 = PackedFormat::LeadingCode(bits & ((1u << slot0Bits) - 1), slot0Bits,
                                                          PackedFormat::RankOfSlot0Code);
        const std::uint8_t first = OtherColors[c][slot0.Named];
        entry.Len = static_cast<std::uint8_t>(entry.Len + slot0.Len);
        std::uint8_t rest[2] = {};
        std::uint8_t k = 0;
        for (std::uint8_t d : OtherColors[c])
            if (d != first) rest[k++] = d;
        entry.Slots[0] = first;
        if (entry.Count == 2) {
            entry.Slots[1] = rest[bit(entry.Len)];
            entry.Len += 1;
        } else if (entry.Count == 3) {
            entry.Slots[1] = rest[0];
            entry.Slots[2] = rest[1];
        }
        for (std::uint8_t s = 0; s < entry.Count; ++s)
            entry.Successors |= static_cast<std::uint8_t>(1u << entry.Slots[s]);
    }
    for (std::uint32_t next = 0; next < (1u << StepBits); ++next) {
        const TCodeStep step = CodeSteps[entry.Count][next];
        const std::uint8_t color = entry.Count == 0 || step.Named == Stay ? c : entry.Slots[step.Named];
        entry.Steps[next] = static_cast<std::uint8_t>(color | (entry.Count == 0 ? 0 : step.Len) << 2);
    }
    return entry;
}

constexpr std::array<std::array<THeaderEntry, 32>, 4> MakeHeaderEntries() {
    std::array<std::array<THeaderEntry, 32>, 4> entries{};
    for (std::uint8_t c = 0; c < 4; ++c)
        for (std::uint32_t bits = 0; bits < 32; ++bits) entries[c][bits] = EntryOf(c, bits);
    return entries;
}
inline constexpr std::array<std::array<THeaderEntry, 32>, 4> HeaderEntries = MakeHeaderEntries();

}  // namespace HeaderTables
