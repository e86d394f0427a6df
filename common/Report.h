// The two-line report of a decompression: how many bytes the packed stream took and which byte
// interval of the file it occupies. UTF-8; the lines are joined by "\r\n" as the window shows them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

std::string DecompressReport(std::int32_t offset, std::uint32_t consumed);

// The report of a compression: "Packed stream: 312 bytes, 40 tiles in 3 segments", and ", checked"
// where the stream was decoded again and found to give the tiles back.
std::string CompressReport(std::uint64_t streamBytes, std::uint32_t tiles, std::uint32_t segments,
                           bool checked = false);

// The line that ends a scan: "24972 offsets of 'game.nes' scanned in 0.00 s: 2 streams found";
// holder names the image.
std::string ScanSummary(std::uint64_t offsets, const std::string& holder, double seconds,
                        std::uint64_t streams);

// The same two lines joined by lineBreak instead, with no line end after the second: the report of
// the command line and the module ("\n"), or of a listing that indents the second line.
std::string DecompressReport(std::int32_t offset, std::uint32_t consumed, std::string_view lineBreak);
