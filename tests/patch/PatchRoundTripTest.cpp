// apply(diff(a, b)) == b for both formats over generated pairs of images, of the kinds of edit a
// user makes: bytes changed here and there, runs painted, a stretch moved, the image cut or grown.
#include <random>

#include "IpsPatch.h"
#include "Patch.h"
#include "PatchTestSupport.h"

namespace {

// Graphics-like bytes: long stretches of one byte among noise, so both runs and noise occur.
TBytes GeneratedImage(std::mt19937& random, std::size_t size) {
    TBytes image(size);
    for (std::size_t at = 0; at < size;) {
        // Each stretch is 1 to 300 bytes, clipped at the image's end; half are one repeated value,
        // half fresh random bytes.
        const std::size_t length = std::min<std::size_t>(size - at, 1 + random() % 300);
        const bool run = random() % 2 == 0;
        const auto value = static_cast<std::uint8_t>(random());
        for (std::size_t i = 0; i < length; ++i)
            image[at + i] = run ? value : static_cast<std::uint8_t>(random());
        at += length;
    }
    return image;
}

TBytes Edited(std::mt19937& random, TBytes image) {
    // An empty image gives place 0, so random() is never taken modulo zero.
    const auto place = [&] { return image.empty() ? 0 : random() % image.size(); };
    // Zero to five edits, so some pairs are left unchanged.
    for (int edit = random() % 6; edit-- > 0;) {
        switch (random() % 6) {
            case 0:
                // XOR with 1 to 255 always changes the byte.
                if (!image.empty()) image[place()] ^= static_cast<std::uint8_t>(1 + random() % 255);
                break;
            case 1: {
                const std::size_t at = place();
                // A painted run may pass 65535 bytes, the most one IPS record holds, and is
                // clipped at the image's end.
                const std::size_t length = std::min<std::size_t>(image.size() - at, random() % 70000);
                std::fill_n(image.begin() + at, length, static_cast<std::uint8_t>(random()));
                break;
            }
            case 2: {  // a stretch moved later, what follows it shifted
                const std::size_t at = place();
                // Up to 39 copies of one byte inserted at the place.
                image.insert(image.begin() + at, random() % 40, static_cast<std::uint8_t>(random()));
                break;
            }
            case 3:
                // The place is below the current size, so a cut always shortens a non-empty image,
                // possibly to empty.
                image.resize(place());
                break;
            case 4: {
                const TBytes more = GeneratedImage(random, random() % 3000);
                image.insert(image.end(), more.begin(), more.end());
                break;
            }
            case 5: {  // a stretch of the image repeated elsewhere in it
                if (image.size() < 2) break;
                const std::size_t from = place(), to = place();
                const std::size_t length = std::min(image.size() - std::max(from, to), std::size_t{500});
                std::copy_n(image.begin() + from, length, image.begin() + to);
                break;
            }
        }
    }
    return image;
}

TEST(PatchRoundTrip, GeneratedPairs) {
    // A fixed seed gives the same 300 pairs on every run.
    std::mt19937 random(24);
    for (int pair = 0; pair < 300; ++pair) {
        // Half the originals are under 64 bytes, half up to 199999, so empty and tiny images are
        // met as well as ones of many records.
        const TBytes original = GeneratedImage(random, random() % 2 ? random() % 64 : random() % 200000);
        const TBytes changed = Edited(random, original);
        for (const TPatchFormat format : {TPatchFormat::Ips, TPatchFormat::Bps}) {
            const TBytes patch = MakePatch(format, original, changed);
            // The patch's own first bytes have to name the format it was made in.
            ASSERT_EQ(PatchFormatOfBytes(patch), format);
            ASSERT_EQ(ApplyPatch(original, patch), changed) << FormatName(format) << " pair " << pair;
            // The same images always give the same patch.
            ASSERT_EQ(MakePatch(format, original, changed), patch);
        }
    }
}

TEST(PatchRoundTrip, OnlyBpsPastSixteenMiB) {
    // One byte past 16 MiB, with a change at 0x454F46 as well as at the last byte.
    TBytes original(IpsMaxImageBytes + 1, 0), changed = original;
    changed[0x454F46] = 1;
    changed.back() = 2;
    EXPECT_EQ(ApplyPatch(original, MakePatch(TPatchFormat::Bps, original, changed)), changed);
    const auto refusal = RefusalOf([&] { MakePatch(TPatchFormat::Ips, original, changed); });
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Kind, TPatchRefusal::IpsTooLarge);
}

TEST(PatchFormat, ByNameWordAndMagic) {
    EXPECT_EQ(PatchFormatOfName("fix.ips"), TPatchFormat::Ips);
    EXPECT_EQ(PatchFormatOfName("dir.x/FIX.Bps"), TPatchFormat::Bps);
    // A dot in a folder name, a trailing slash, an extension with more letters or no dot at all
    // gives no format.
    for (const char* name : {"fix.ipsx", "ips", ".bp", "fix.bps/", "-", "fixips"})
        EXPECT_EQ(PatchFormatOfName(name), std::nullopt) << name;
    // Words are matched as written: "bps" is taken, "IPS" is not.
    EXPECT_EQ(PatchFormatOfWord("bps"), TPatchFormat::Bps);
    EXPECT_EQ(PatchFormatOfWord("IPS"), std::nullopt);
    // Four bytes are too few for the five-byte "PATCH" header.
    EXPECT_EQ(PatchFormatOfBytes(Text("PATC")), std::nullopt);
    const auto refusal = RefusalOf([] { ApplyPatch(Text("ABC"), Text("UPS1....")); });
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Text, "this is no IPS or BPS patch: it begins with neither \"PATCH\" nor \"BPS1\"");
}

TEST(PatchFormat, ChangedBytes) {
    EXPECT_EQ(ChangedBytes(Text("ABCD"), Text("ABCD")), 0u);
    EXPECT_EQ(ChangedBytes(Text("ABCD"), Text("AxCy")), 2u);
    // One differing byte plus two that the changed image lacks.
    EXPECT_EQ(ChangedBytes(Text("ABCD"), Text("Ax")), 3u);
    EXPECT_EQ(ChangedBytes(Text("AB"), Text("ABCD")), 2u);
}

}  // namespace
