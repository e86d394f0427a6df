/*
 * Writes, sizes and reads the numbers of a BPS patch. WriteBpsNumber and BpsNumberBytes walk a
 * value the same way, so the count always matches what is written. ReadBpsNumber undoes the 1
 * taken off per byte, and checks each step for overflow before it happens.
 */
#include "BpsNumber.h"

#include <string>

#include "PatchError.h"

void WriteBpsNumber(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (;;) {
        const auto low = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
        if (value == 0) {
            out.push_back(low | 0x80);
            return;
        }
        out.push_back(low);
        // This is the 1 taken off; the reader's value += shift puts it back, so 128 becomes 00 80.
        --value;
    }
}

std::size_t BpsNumberBytes(std::uint64_t value) {
    std::size_t count = 1;
    for (value >>= 7; value != 0; value = (value - 1) >> 7) ++count;
    return count;
}

namespace {

[[noreturn]] void TooLarge(std::size_t at) {
    throw TPatchError(TPatchRefusal::Malformed,
                      "the number at byte " + std::to_string(at) + " of the patch does not fit 64 bits");
}

}  // namespace

std::uint64_t ReadBpsNumber(std::span<const std::uint8_t> bytes, std::size_t& at) {
    std::uint64_t value = 0;
    std::uint64_t shift = 1;
    for (std::size_t next = at; next < bytes.size(); ++next) {
        const std::uint64_t low = bytes[next] & 0x7F;
        // Tested before the multiply, so low * shift + value never wraps.
        if (low != 0 && shift > (UINT64_MAX - value) / low) TooLarge(at);
        value += low * shift;
        if (bytes[next] & 0x80) {
            at = next + 1;
            return value;
        }
        // A number longer than ten bytes trips this or the check after it.
        if (shift > UINT64_MAX >> 7) TooLarge(at);
        shift <<= 7;
        if (value > UINT64_MAX - shift) TooLarge(at);
        value += shift;
    }
    throw TPatchError(TPatchRefusal::CutShort,
                      "the patch is cut short: it ends inside the number at byte " + std::to_string(at));
}
