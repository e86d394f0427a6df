// The parts of the module, each defined in a file of its own, and what they share.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "PngSheet.h"

void BindCodec(pybind11::module_& module);
void BindScan(pybind11::module_& module);
void BindSheets(pybind11::module_& module);
void BindInsert(pybind11::module_& module);
void BindPatches(pybind11::module_& module);

// An offset into data of size bytes where a stream begins, refused (OffsetError) as the command
// line refuses it: negative, beyond $7FFFFFFF, or at or past the end of the data.
std::int32_t CheckedOffset(std::int64_t offset, std::uint64_t size);

// The sheet options of palette (None, "RRGGBB,RRGGBB,RRGGBB,RRGGBB" or four integers 0xRRGGBB)
// and layout ("8x8" or "8x16"; none: the sheet's own, else 8x8); SheetError for anything else.
TSheetOptions SheetOptionsFrom(const pybind11::object& palette, const std::optional<std::string>& layout,
                               unsigned columns = 16);

// Refuses (TooManyTilesError) more tiles than a packed stream carries, as the command line words
// it; countText is the count as it is given ("300 whole tiles (4800 bytes)", "300 tiles").
void CheckStreamTiles(std::size_t count, const std::string& countText);

pybind11::bytes BytesOf(std::span<const std::uint8_t> bytes);

enum class TPatchFormat;
// The patch format of a format argument, "ips" or "bps"; zedrin.Error for anything else.
TPatchFormat PatchFormatNamed(const std::string& format);
