// The two-line report of a decompression: how many bytes the packed stream took and which byte
// interval of the file it occupies. UTF-8; the lines are joined by "\r\n" as the window shows them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

std::string DecompressReport(std::int32_t offset, std::uint32_t consumed);

// The same two lines joined by lineBreak instead, with no line end after the second: the report of
// the command line and the module ("\n"), or of a listing that indents the second line.
std::string DecompressReport(std::int32_t offset, std::uint32_t consumed, std::string_view lineBreak);
