#include "Report.h"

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
    return "Размер архива - " + std::to_string(consumed) + " байт" + std::string(lineBreak) +
           "Архив находятся в интервале - $" + IntToHex(static_cast<std::uint32_t>(offset), ReportHexDigits) +
           " - $" + IntToHex(static_cast<std::uint64_t>(end), ReportHexDigits);
}
