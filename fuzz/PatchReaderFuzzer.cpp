// The IPS and BPS readers on arbitrary bytes, as zedrin patch meets a patch and an image:
//   byte 0     bit 0: mend a BPS, so that a change reaches its actions instead of stopping at a
//              checksum: its source size and the source's and its own CRC-32 set right, and a
//              target CRC-32 it refuses set to what the target gives, then applied again
//   byte 1     the image's size, n
//   bytes 2..  the image (n bytes, fewer where the input ends), then the patch
// A refusal must be a TPatchError with words; anything else escapes and is a finding. A patch
// taken makes an image within the limit (a BPS, one of the CRC-32 it records, refused one byte
// under it), and the writers' patches between the image and it give it back.
#include <cstring>

#include "BpsNumber.h"
#include "Crc32.h"
#include "FuzzCheck.h"
#include "IpsPatch.h"
#include "Patch.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr std::uint64_t Limit = std::uint64_t{1} << 16;

void PutLittle(TBytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void MendBps(TBytes& patch, const TBytes& image) {
    if (PatchFormatOfBytes(patch) != TPatchFormat::Bps) return;
    std::size_t at = 4;
    try {
        ReadBpsNumber(patch, at);
    } catch (const TPatchError&) {
        return;
    }
    TBytes mended(patch.begin(), patch.begin() + 4);
    WriteBpsNumber(mended, image.size());
    mended.insert(mended.end(), patch.begin() + static_cast<std::ptrdiff_t>(at), patch.end());
    patch = std::move(mended);
    if (patch.size() < 16) return;
    PutLittle(patch, patch.size() - 12, Crc32(image));
    PutLittle(patch, patch.size() - 4, Crc32(std::span(patch).first(patch.size() - 4)));
}

bool Refused(const TBytes& image, const TBytes& patch, std::uint64_t limit, TBytes& result,
             TPatchError* refusal = nullptr) {
    try {
        result = ApplyPatch(image, patch, limit);
        return false;
    } catch (const TPatchError& error) {
        ZEDRIN_CHECK(std::strlen(error.what()) != 0);
        if (refusal) *refusal = error;
        return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool mend = (data[0] & 1) != 0;
    const std::size_t imageSize = std::min<std::size_t>(data[1], size - 2);
    const TBytes image(data + 2, data + 2 + imageSize);
    TBytes patch(data + 2 + imageSize, data + size);
    if (mend) MendBps(patch, image);

    TBytes result;
    TPatchError refusal(TPatchRefusal::Magic, "");
    if (Refused(image, patch, Limit, result, &refusal)) {
        if (!mend || refusal.Kind != TPatchRefusal::TargetCrc) return 0;
        PutLittle(patch, patch.size() - 8, refusal.Found);
        PutLittle(patch, patch.size() - 4, Crc32(std::span(patch).first(patch.size() - 4)));
        ZEDRIN_CHECK(!Refused(image, patch, Limit, result));
    }
    ZEDRIN_CHECK(result.size() <= Limit);
    if (PatchFormatOfBytes(patch) == TPatchFormat::Bps) {
        const std::uint32_t recorded = patch[patch.size() - 8] | patch[patch.size() - 7] << 8 |
                                       patch[patch.size() - 6] << 16 |
                                       static_cast<std::uint32_t>(patch[patch.size() - 5]) << 24;
        ZEDRIN_CHECK(Crc32(result) == recorded);
        TBytes unused;
        if (!result.empty()) ZEDRIN_CHECK(Refused(image, patch, result.size() - 1, unused));
    }

    for (const TPatchFormat format : {TPatchFormat::Ips, TPatchFormat::Bps}) {
        TBytes again;
        ZEDRIN_CHECK(!Refused(image, MakePatch(format, image, result), Limit, again));
        ZEDRIN_CHECK(again == result);
    }
    return 0;
}
