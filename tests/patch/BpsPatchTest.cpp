/*
 * Tests BPS patches from the bottom up: the variable-length numbers, CRC-32, applying patches and
 * writing them. Finished appends the three checksums to a body. HandBuilt uses each action once,
 * and the lambda in Refusals builds single-action patches for the malformed cases. Patches are
 * applied both through ApplyBps with an explicit size bound and through ApplyPatch. MakeBps output
 * is checked byte for byte against known patches, and for size and round trip on larger inputs.
 */
#include "BpsNumber.h"
#include "BpsPatch.h"
#include "Crc32.h"
#include "Patch.h"
#include "PatchTestSupport.h"

namespace {

// Each byte carries seven bits, low bits first, and a set high bit marks the last byte. Each
// continuation also subtracts one before shifting: 128 gives 0 in the first byte, then (128 >> 7)
// - 1 = 0, written as 0x80.
TEST(BpsNumber, EachSevenBitEdge) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "80"},
        {1, "81"},
        {127, "FF"},
        {128, "00 80"},
        {16511, "7F FF"},
        {16512, "00 00 80"},
        {(std::uint64_t{1} << 32) + 5, "05 7F 7E 7E 8E"},
        {UINT64_MAX, "7F 7E 7E 7E 7E 7E 7E 7E 7E 80"},
    };
    for (const auto& [value, digits] : cases) {
        TBytes written;
        WriteBpsNumber(written, value);
        EXPECT_EQ(written, OffsetHex(digits)) << value;
        // BpsNumberBytes must predict the written length for every value, including the ten-byte
        // maximum.
        EXPECT_EQ(BpsNumberBytes(value), written.size()) << value;
        // Read from among other bytes, it takes its own and no more.
        const TBytes among = Join({OffsetHex("FF"), written, OffsetHex("FF")});
        // Reading starts after a leading FF and must stop before the trailing one.
        std::size_t at = 1;
        EXPECT_EQ(ReadBpsNumber(among, at), value) << digits;
        EXPECT_EQ(at, 1 + written.size()) << digits;
    }
}

// Two refusals: the bytes run out before a terminating byte, which is CutShort, or the value
// passes 64 bits, which is Malformed. After either refusal the read position must stay where it
// began.
TEST(BpsNumber, RefusesAnEndInsideAndMoreThan64Bits) {
    const std::pair<const char*, TPatchRefusal> cases[] = {
        {"", TPatchRefusal::CutShort},
        {"00 7F", TPatchRefusal::CutShort},
        {"00 7F 7E 7E 7E 7E 7E 7E 7E 80", TPatchRefusal::Malformed},  // 2^64
        {"00 00 00 00 00 00 00 00 00 00 80", TPatchRefusal::Malformed},
    };
    for (const auto& [digits, kind] : cases) {
        const TBytes bytes = OffsetHex(digits);
        std::size_t at = 0;
        const auto refusal = RefusalOf([&] { ReadBpsNumber(bytes, at); });
        ASSERT_TRUE(refusal) << digits;
        EXPECT_EQ(refusal->Kind, kind) << digits;
        EXPECT_EQ(at, 0u);
    }
}

// 0xCBF43926 is the standard CRC-32 check value for "123456789". CrcText writes $ and eight
// upper-case hex digits, padding with zeros.
TEST(Crc32, CheckValue) {
    EXPECT_EQ(Crc32(Text("123456789")), 0xCBF43926u);
    EXPECT_EQ(Crc32({}), 0u);
    EXPECT_EQ(CrcText(0xCBF43926u), "$CBF43926");
    EXPECT_EQ(CrcText(0x26u), "$00000026");
}

// Appends the CRC low byte first.
void PutCrc(TBytes& patch, std::uint32_t crc) {
    for (int i = 0; i < 4; ++i) patch.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
}

// The three CRC-32s after actions that make target of source.
TBytes Finished(TBytes body, const TBytes& source, const TBytes& target) {
    // The source and target CRCs are appended before the patch CRC is computed, so the patch CRC
    // covers them too.
    PutCrc(body, Crc32(source));
    PutCrc(body, Crc32(target));
    PutCrc(body, Crc32(body));
    return body;
}

const TBytes Source = Text("ABCDEFGH");
const TBytes Target = Text("ABCDxyEFGGGGAB");

// A patch as another program may write it, every action in it, and metadata.
TBytes HandBuilt() {
    // The header numbers give source size 8, target size 14 and three bytes of metadata. Each
    // action byte is ((length - 1) << 2) | kind with the high bit set. For example, 0x8C gives 12
    // = (3 << 2) | 0, which is SourceRead of 4.
    return Finished(Join({Text("BPS1"), OffsetHex("88 8E 83"), Text("m=1"),
                          OffsetHex("8C"),        // SourceRead 4: ABCD
                          OffsetHex("85 78 79"),  // TargetRead 2: xy
                          OffsetHex("8A 88"),     // SourceCopy 3 from +4: EFG
                          OffsetHex("8B 90"),     // TargetCopy 3 from +8, over the bytes it makes: GGG
                          OffsetHex("86 8F")}),   // SourceCopy 2 from 7 - 7: AB
                    Source, Target);
}

TEST(BpsApply, EveryAction) {
    // The same patch goes through ApplyBps with a 1 MiB bound and through ApplyPatch, which
    // chooses the format by the leading magic.
    EXPECT_EQ(ApplyBps(Source, HandBuilt(), 1 << 20), Target);
    EXPECT_EQ(ApplyPatch(Source, HandBuilt()), Target);
    // Nothing to make: no action at all.
    EXPECT_EQ(ApplyBps(Source, Finished(Join({Text("BPS1"), OffsetHex("88 80 80")}), Source, {}), 1),
              TBytes{});
}

// Every prefix from the four-byte magic up to one byte short must be refused as CutShort, never as
// a CRC or malformed refusal.
TEST(BpsApply, EveryCutIsCutShort) {
    const TBytes whole = HandBuilt();
    for (std::size_t size = 4; size < whole.size(); ++size) {
        const auto refusal = RefusalOf([&] { ApplyBps(Source, std::span(whole).first(size), 1 << 20); });
        ASSERT_TRUE(refusal) << size;
        EXPECT_EQ(refusal->Kind, TPatchRefusal::CutShort) << size << ": " << refusal->Text;
    }
}

TEST(BpsApply, Refusals) {
    const TBytes whole = HandBuilt();
    // One extra zero after the checksums must be refused as trailing bytes.
    TBytes longer = whole;
    longer.push_back(0);
    TBytes damaged = whole;
    damaged[8] ^= 1;  // in the metadata, which no action reads
    // A recorded target CRC-32 that the patch's own CRC-32 vouches for.
    TBytes wrongTarget(whole.begin(), whole.end() - 12);
    // Keeps the body and the source CRC and records a false target CRC. The patch CRC is
    // recomputed over it, so only the target check can catch it.
    PutCrc(wrongTarget, Crc32(Source));
    PutCrc(wrongTarget, 0x12345678);
    PutCrc(wrongTarget, Crc32(wrongTarget));
    const std::string sourceCrc = CrcText(Crc32(Source)), otherCrc = CrcText(Crc32(Text("ABCDEFGX")));
    // Builds a patch for the 8-byte source with a chosen target size, no metadata and the given
    // action bytes. The first action therefore sits at byte 7: four magic bytes and three one-byte
    // numbers.
    const auto actions = [](const char* digits, std::uint64_t targetSize) {
        TBytes body = Text("BPS1");
        WriteBpsNumber(body, 8);
        WriteBpsNumber(body, targetSize);
        WriteBpsNumber(body, 0);
        return Finished(Join({body, OffsetHex(digits)}), Source, {});
    };
    struct TCase {
        TBytes Image;
        TBytes Patch;
        TPatchRefusal Kind;
        std::string Text;
    };
    // In "82 83", 0x02 is a SourceCopy of 1. The offset byte 3 is 1 shifted left with the sign bit
    // set, meaning -1 from position 0, which is outside the source.
    const TCase cases[] = {
        {Source, Text("BPS2"), TPatchRefusal::Magic,
         "this is no IPS or BPS patch: it begins with neither \"PATCH\" nor \"BPS1\""},
        {Source, longer, TPatchRefusal::AfterEnd, "the patch goes on for 1 bytes after its end"},
        {Text("ABCDEFG"), whole, TPatchRefusal::OtherImage,
         "this patch was made for another image: its source is 8 bytes, this one 7"},
        {Text("ABCDEFGX"), whole, TPatchRefusal::OtherImage,
         "this patch was made for another image: its source has CRC-32 " + sourceCrc + ", this one " +
             otherCrc},
        {Source, damaged, TPatchRefusal::PatchCrc, ""},
        {Source, wrongTarget, TPatchRefusal::TargetCrc,
         "the patched image has CRC-32 " + CrcText(Crc32(Target)) +
             ", not the $12345678 the patch records for "
             "its target"},
        // 4 GiB claimed by a patch of a few bytes: refused before anything is made.
        {Source, actions("", std::uint64_t{1} << 32), TPatchRefusal::TooLarge,
         "the patch makes an image of 4294967296 bytes, more than the 1073741824 allowed"},
        {Source, actions("84", 1), TPatchRefusal::Malformed,
         "the action at byte 7 of the patch reaches past the end of the target (1 bytes)"},
        {Source, actions("A0", 9), TPatchRefusal::Malformed,
         "the action at byte 7 of the patch reads past the end of the source"},
        {Source, actions("82 83", 1), TPatchRefusal::Malformed,
         "the action at byte 7 of the patch copies from outside the source"},
        {Source, actions("86 8E", 2), TPatchRefusal::Malformed,
         "the action at byte 7 of the patch copies from outside the source"},
        {Source, actions("80 83 82", 2), TPatchRefusal::Malformed,
         "the action at byte 8 of the patch copies from outside the target made so far"},
        {Source, actions("83 80", 1), TPatchRefusal::Malformed,
         "the action at byte 7 of the patch copies from outside the target made so far"},
    };
    // A case with empty text checks only the kind. The damaged patch's message holds a CRC that
    // changes with the patch, so it is checked by its prefix below.
    for (const TCase& c : cases) {
        const auto refusal = RefusalOf([&] { ApplyPatch(c.Image, c.Patch); });
        ASSERT_TRUE(refusal) << c.Text;
        EXPECT_EQ(refusal->Kind, c.Kind) << refusal->Text;
        if (!c.Text.empty()) {
            EXPECT_EQ(refusal->Text, c.Text);
        }
    }
    const auto damage = RefusalOf([&] { ApplyPatch(Source, damaged); });
    EXPECT_EQ(damage->Text.rfind("the patch is damaged: its CRC-32 is $", 0), 0u) << damage->Text;
}

// The header gives sizes 8 and 8 and no metadata. SourceRead 4 is followed by TargetRead 2 of "xy"
// and then SourceRead 2 of "GH".
TEST(BpsWrite, KnownPatches) {
    // Equal runs are read from the source, the rest from the patch.
    EXPECT_EQ(MakeBps(Text("ABCDEFGH"), Text("ABCDxyGH")),
              Finished(Join({Text("BPS1"), OffsetHex("88 88 80"), OffsetHex("8C 85 78 79 84")}),
                       Text("ABCDEFGH"), Text("ABCDxyGH")));
    // Empty to empty: only the header and the three CRCs of empty data.
    EXPECT_EQ(MakeBps({}, {}), Finished(Join({Text("BPS1"), OffsetHex("80 80 80")}), {}, {}));
}

TEST(BpsWrite, CopiesWhereTheySaveBytes) {
    // A byte put into the middle moves all that follows by one: a copy from the source, not 32 KiB
    // from the patch.
    const TBytes source = NoiseBytes(1 << 16, 7);
    TBytes moved = source;
    moved.insert(moved.begin() + (1 << 15), 0x55);
    // A one-byte insertion into 64 KiB must cost under 40 bytes, which shows the shifted tail is
    // copied from the source and not stored in the patch.
    EXPECT_LT(MakeBps(source, moved).size(), 40u);
    // A run and a repeated stretch of the target are copied from the target made so far.
    const TBytes noise = NoiseBytes(1000, 9);
    const TBytes repeated = Join({noise, TBytes(5000, 0xEE), noise});
    // The 5000-byte run and the repeated noise must come from TargetCopy: the patch stays within
    // 40 bytes of one copy of the noise.
    EXPECT_LT(MakeBps(TBytes(10, 0), repeated).size(), noise.size() + 40);
    // Every patch made here must rebuild its target from its source.
    for (const auto& [from, to] : {std::pair{source, moved}, std::pair{TBytes(10, 0), repeated}})
        EXPECT_EQ(ApplyPatch(from, MakeBps(from, to)), to);
}

}  // namespace
