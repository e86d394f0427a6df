/*
 * Resizes a byte array, throwing on a negative length before anything changes.
 */
#include "ByteArray.h"

#include "PlatformError.h"

void ResizeBytes(std::vector<std::uint8_t>& bytes, std::int64_t length) {
    if (length < 0) throw TPlatformError(RangeCheckErrorText);
    bytes.resize(static_cast<std::size_t>(length), 0);
}
