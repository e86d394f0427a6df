/*
 * Builds the lines shown to the user: the two-line decompression report (in Russian) for an offset
 * and a byte count, the compression summary, and the scan summary with seconds to two decimals.
 */
#include "Report.h"

#include <cstdio>

#include "OffsetText.h"

namespace {

constexpr int ReportHexDigits = 6;

}  // namespace

std::string DecompressReport(std::int32_t offset, std::uint32_t consumed) {
    return DecompressReport(offset, consumed, "\r\n");
}

std::string DecompressReport(std::int32_t offset, std::uint32_t consumed, std::string_view lineBreak) {
    // The interval end is reckoned in 64 bits from the sign-extended offset, so that it never
    // wraps; both ends print as unsigned numbers.
    const std::int64_t end = static_cast<std::int64_t>(offset) + consumed - 1;
    // For example, 64 bytes at offset 0x8010 print 64 and the interval $008010 - $00804F.
    return "Размер архива - " + std::to_string(consumed) + " байт" + std::string(lineBreak) +
           "Архив находятся в интервале - $" + IntToHex(static_cast<std::uint32_t>(offset), ReportHexDigits) +
           " - $" + IntToHex(static_cast<std::uint64_t>(end), ReportHexDigits);
}

std::string CompressReport(std::uint64_t streamBytes, std::uint32_t tiles, std::uint32_t segments,
                           bool checked) {
    // Singular and plural come from CountedNoun, as in 1 tile and 3 segments.
    return "Packed stream: " + CountedNoun(streamBytes, "byte") + ", " + CountedNoun(tiles, "tile") + " in " +
           CountedNoun(segments, "segment") + (checked ? ", checked" : "");
}

std::string ScanSummary(std::uint64_t offsets, const std::string& holder, double seconds,
                        std::uint64_t streams) {
    char took[32];
    // Fixed to two decimals, so 0.004 s prints as 0.00.
    std::snprintf(took, sizeof took, "%.2f", seconds);
    return CountedNoun(offsets, "offset") + " of " + holder + " scanned in " + took +
           " s: " + CountedNoun(streams, "stream") + " found";
}
