// What the parts of the module share: their arguments as a script gives them, checked as the
// command line checks its own, and bytes handed back.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "PngSheet.h"

// An integer argument as a script gives it, of any size: Value saturates at the ends of the 64-bit
// range, far beyond every range the module takes, so that a check refuses what lies beyond them
// too, and the messages write the number itself. TypeError, as Python raises, for what is no
// integer (has no __index__).
struct TIntArgument {
    std::int64_t Value;
    pybind11::int_ Number;

    std::string Decimal() const;
    std::string HexText() const;  // "$" and at least six digits, as the command line writes offsets
};
TIntArgument IntArgument(pybind11::handle object);
std::optional<TIntArgument> OptionalIntArgument(const pybind11::object& object);

// An offset into data of size bytes where a stream begins, refused (OffsetError) as the command
// line refuses it: negative, beyond $7FFFFFFF, or at or past the end of the data.
std::int32_t CheckedOffset(const TIntArgument& offset, std::uint64_t size);
// The same checks but that of the end of the data.
std::int32_t CheckedOffsetValue(const TIntArgument& offset);

// The sheet options of palette (None, "RRGGBB,RRGGBB,RRGGBB,RRGGBB" or four integers 0xRRGGBB)
// and layout ("8x8" or "8x16"; none: the sheet's own, else 8x8); SheetError for anything else.
TSheetOptions SheetOptionsFrom(const pybind11::object& palette, const std::optional<std::string>& layout,
                               unsigned columns = 16);

// The least tile count of a stream that scan() and info() take (min_tiles), 1 to 255; zedrin.Error
// for any other.
std::uint32_t CheckedMinTiles(const pybind11::object& minTiles);

// Refuses (TooManyTilesError) more tiles than a packed stream carries, as the command line words
// it; countText is the count as it is given ("300 whole tiles (4800 bytes)", "300 tiles").
void CheckStreamTiles(std::size_t count, const std::string& countText);

pybind11::bytes BytesOf(std::span<const std::uint8_t> bytes);

enum class TPatchFormat;
// The patch format of a format argument, "ips" or "bps"; zedrin.Error for anything else.
TPatchFormat PatchFormatNamed(const std::string& format);
