/*
 * Checks the IPS writer and reader against patches spelled out byte by byte: Ips puts a record
 * list given in hexadecimal between the "PATCH" header and "EOF", and Join with OffsetHex adds any
 * size after it. Writer tests compare MakeIps output with patches written out in full, which pins
 * where records start, when two changes share a record and when a run gets a record of its own;
 * where the data is noise, they check record sizes instead. Reader tests feed ApplyIps and
 * ApplyPatch every shape of record, then cut patches short or add bytes to check each refusal's
 * kind and text.
 */
#include "IpsPatch.h"
#include "Patch.h"
#include "PatchTestSupport.h"

namespace {

const TBytes Magic = Text("PATCH");
const TBytes Eof = Text("EOF");

TBytes Ips(const std::string& records) { return Join({Magic, OffsetHex(records), Eof}); }

TEST(IpsWrite, KnownPatches) {
    struct TCase {
        const char* Name;
        TBytes Original;
        TBytes Changed;
        TBytes Patch;
    };
    TBytes oneByte(8, 0);
    oneByte[2] = 0xAA;
    // A hundred bytes of 0x11 from offset 16, written as a run record at 000010 of length 0064.
    TBytes run(200, 0);
    std::fill(run.begin() + 16, run.begin() + 116, 0x11);
    // Two changes 4 equal bytes apart cost less as one record than as two; 5 apart, as two.
    TBytes near(32, 0), far(32, 0);
    near[3] = far[3] = 1;
    // One record from 3 to 8 costs 5 head bytes plus 6 data bytes, 11; two records cost 6 + 6, 12,
    // so they merge.
    near[8] = 2;
    // From 3 to 9, one record costs 5 + 7 = 12 and two cost 12 as well: the tie is written as two
    // records.
    far[9] = 2;
    // Run cases worked: a run of 3 costs 8 bytes as a run record and 5 + 3 = 8 as data, and the
    // tie stays data; a run of 4 saves a byte; 8 after a byte costs 14 either way and stays one
    // record, 9 costs 15 against 14 and splits; 13 inside costs 20 both ways, 14 inside costs 21
    // against 20.
    const TCase cases[] = {
        {"one byte", TBytes(8, 0), oneByte, Ips("000002 0001 AA")},
        {"same", TBytes(8, 7), TBytes(8, 7), Ips("")},
        {"shorter changed: the size after EOF", Text("ABCDEFGHIJ"), Text("ABCDEF"),
         Join({Ips(""), OffsetHex("000006")})},
        {"longer changed: every new byte written, zeros too", Text("AB"),
         Join({Text("ABC"), OffsetHex("00 00")}), Ips("000002 0003 43 00 00")},
        {"emptied", Text("AB"), TBytes{}, Join({Ips(""), OffsetHex("000000")})},
        {"a run", TBytes(200, 0), run, Ips("000010 0000 0064 11")},
        {"gap of 4 kept", TBytes(32, 0), near, Ips("000003 0006 01 00 00 00 00 02")},
        {"gap of 5 split", TBytes(32, 0), far, Ips("000003 0001 01 000009 0001 02")},
        // A run is a record of its own where that takes fewer bytes, its neighbours' heads counted.
        {"a run of 3, all", TBytes(3, 0), TBytes(3, 5), Ips("000000 0003 05 05 05")},
        {"a run of 4, all", TBytes(4, 0), TBytes(4, 5), Ips("000000 0000 0004 05")},
        {"a run of 8 after a byte", TBytes(9, 0), OffsetHex("01 05 05 05 05 05 05 05 05"),
         Ips("000000 0009 01 05 05 05 05 05 05 05 05")},
        {"a run of 9 after a byte", TBytes(10, 0), OffsetHex("01 05 05 05 05 05 05 05 05 05"),
         Ips("000000 0001 01  000001 0000 0009 05")},
        {"a run of 13 inside", TBytes(15, 0), Join({OffsetHex("01"), TBytes(13, 5), OffsetHex("02")}),
         Ips("000000 000F 01 05 05 05 05 05 05 05 05 05 05 05 05 05 02")},
        {"a run of 14 inside", TBytes(16, 0), Join({OffsetHex("01"), TBytes(14, 5), OffsetHex("02")}),
         Ips("000000 0001 01  000001 0000 000E 05  00000F 0001 02")},
    };
    for (const TCase& c : cases) EXPECT_EQ(MakeIps(c.Original, c.Changed), c.Patch) << c.Name;
}

TEST(IpsWrite, RunsAndRecordsSplitAt65535Bytes) {
    TBytes runs(70000, 0x22);
    // 70000 bytes split into a full run of 0xFFFF at offset 0 and a run of 0x1171, 4465 bytes, at
    // 00FFFF.
    EXPECT_EQ(MakeIps(TBytes(70000, 0), runs), Ips("000000 0000 FFFF 22  00FFFF 0000 1171 22"));

    const TBytes noise = NoiseBytes(70000, 1);
    const TBytes patch = MakeIps(TBytes(70000, 0), noise);
    // Whatever runs the noise holds, no record passes 65535 bytes and the noise comes back.
    ASSERT_EQ(ApplyIps(TBytes(70000, 0), patch, 1 << 20), noise);
    // Walks the records after the five-byte header: size 0 marks a run record, 8 bytes in all, any
    // other takes 5 head bytes plus its data; the walk stops at the three-byte "EOF".
    for (std::size_t at = 5; at + 3 < patch.size();) {
        const std::size_t size = patch[at + 3] << 8 | patch[at + 4];
        at += size == 0 ? 8 : 5 + size;
        EXPECT_LE(size, 0xFFFFu);
    }
}

TEST(IpsWrite, NoRecordBeginsWhereItsOffsetReadsAsEof) {
    TBytes original(0x454F50, 0), changed = original;
    changed[0x454F46] = 1;
    // The three offset bytes of 0x454F46 are the three bytes of "EOF", so a record there would
    // read as the patch's end; the record starts one byte earlier, at 454F45, carrying an
    // unchanged 00.
    EXPECT_EQ(MakeIps(original, changed), Ips("454F45 0002 00 01"));
    std::fill(changed.begin() + 0x454F46, changed.begin() + 0x454F50, 3);
    // Ten bytes of 3 from 454F46: the first goes in a data record from 454F45, and the run record
    // begins at 454F47 with the other nine.
    EXPECT_EQ(MakeIps(original, changed), Ips("454F45 0002 00 03  454F47 0000 0009 03"));
    EXPECT_EQ(ApplyIps(original, MakeIps(original, changed), 1 << 30), changed);
}

TEST(IpsWrite, ReachesExactly16MiB) {
    TBytes original(IpsMaxImageBytes, 0), changed = original;
    changed.back() = 0xFF;
    // The last byte of a 16 MiB image sits at offset FFFFFF, the largest three bytes can hold.
    EXPECT_EQ(MakeIps(original, changed), Ips("FFFFFF 0001 FF"));

    TBytes over(IpsMaxImageBytes + 1, 0);
    for (const auto& [a, b, which] :
         {std::tuple{&over, &changed, "the original"}, std::tuple{&original, &over, "the changed image"}}) {
        const auto refusal = RefusalOf([&] { MakeIps(*a, *b); });
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->Kind, TPatchRefusal::IpsTooLarge);
        EXPECT_EQ(
            refusal->Text,
            std::string(which) + " is 16777217 bytes, and an IPS reaches only 16777216 (16 MiB): make a BPS");
    }
}

// Patches as other programs write them: records out of order, overlapping, past the end, runs,
// and a size after "EOF" that cuts the image or lengthens it.
TEST(IpsApply, EveryKindOfRecord) {
    struct TCase {
        const char* Name;
        TBytes Patch;
        TBytes Result;
    };
    // Worked on ABCDEFGH: the record at 4 gives ABCDxyGH, then the one at 1 gives AabcdyGH; a
    // write at 0x0A pads offsets 8 and 9 with zeros; a run of length 0 at 0x20 neither writes nor
    // lengthens.
    const TCase cases[] = {
        {"none", Ips(""), Text("ABCDEFGH")},
        {"records out of order, the later one wins", Ips("000004 0002 78 79  000001 0004 61 62 63 64"),
         Text("AabcdyGH")},
        {"a run", Ips("000002 0000 0003 2A"), Text("AB***FGH")},
        {"a run of none", Ips("000020 0000 0000 2A"), Text("ABCDEFGH")},
        {"past the end, the gap set to 0", Ips("00000A 0001 5A"),
         Join({Text("ABCDEFGH"), OffsetHex("00 00 5A")})},
        {"a run past the end", Ips("000007 0000 0002 2D"), Text("ABCDEFG--")},
        {"cut by the size", Join({Ips("000000 0001 61"), OffsetHex("000003")}), Text("aBC")},
        {"lengthened by the size", Join({Ips(""), OffsetHex("00000A")}),
         Join({Text("ABCDEFGH"), OffsetHex("00 00")})},
        {"written past the end, then cut", Join({Ips("00000C 0001 5A"), OffsetHex("000008")}),
         Text("ABCDEFGH")},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ApplyIps(Text("ABCDEFGH"), c.Patch, 1 << 20), c.Result) << c.Name;
        // ApplyPatch has to tell the format from the "PATCH" header and give the same result.
        EXPECT_EQ(ApplyPatch(Text("ABCDEFGH"), c.Patch), c.Result) << c.Name;
    }
}

TEST(IpsApply, Refusals) {
    // One data record, one run record past the end of the 4-byte image, then "EOF".
    const TBytes full = Ips("000002 0002 61 62  000010 0000 0004 2A");
    // Every cut of a whole patch ends inside something.
    for (std::size_t size = 5; size < full.size(); ++size) {
        const auto refusal = RefusalOf([&] { ApplyIps(Text("ABCD"), std::span(full).first(size), 1 << 20); });
        ASSERT_TRUE(refusal) << size;
        EXPECT_EQ(refusal->Kind, TPatchRefusal::CutShort) << size;
        EXPECT_NE(refusal->Text.find("before its \"EOF\""), std::string::npos) << refusal->Text;
    }
    struct TCase {
        TBytes Patch;
        std::uint64_t Limit;
        TPatchRefusal Kind;
        const char* Text;
    };
    // With a limit of 99, a byte written at 0x63, a run of two from 0x62 and a size of 0x64 after
    // "EOF" each reach 100 bytes; after "EOF" only a three-byte size may follow.
    const TCase cases[] = {
        {Text("PATCX"), 99, TPatchRefusal::Magic, "this is no IPS patch: it does not begin with \"PATCH\""},
        {Text("PAT"), 99, TPatchRefusal::Magic, "this is no IPS patch: it does not begin with \"PATCH\""},
        {Text("PATCH00"), 99, TPatchRefusal::CutShort,
         "the patch is cut short: it ends inside a record's offset at byte 5, before its \"EOF\""},
        {Join({Ips(""), OffsetHex("00")}), 99, TPatchRefusal::AfterEnd,
         "the patch goes on for 1 bytes after its \"EOF\", where only a size of 3 bytes may follow"},
        {Join({Ips(""), OffsetHex("00 00 04 00")}), 99, TPatchRefusal::AfterEnd,
         "the patch goes on for 4 bytes after its \"EOF\", where only a size of 3 bytes may follow"},
        {Ips("000063 0001 00"), 99, TPatchRefusal::TooLarge,
         "the patch makes an image of at least 100 bytes, more than the 99 allowed"},
        {Ips("000062 0000 0002 00"), 99, TPatchRefusal::TooLarge,
         "the patch makes an image of at least 100 bytes, more than the 99 allowed"},
        {Join({Ips(""), OffsetHex("000064")}), 99, TPatchRefusal::TooLarge,
         "the patch makes an image of at least 100 bytes, more than the 99 allowed"},
    };
    for (const TCase& c : cases) {
        const auto refusal = RefusalOf([&] { ApplyIps(Text("ABCD"), c.Patch, c.Limit); });
        ASSERT_TRUE(refusal) << c.Text;
        EXPECT_EQ(refusal->Kind, c.Kind) << c.Text;
        EXPECT_EQ(refusal->Text, c.Text);
    }
    // One byte at 0x62 gives exactly 99 bytes, which the limit still allows.
    EXPECT_EQ(ApplyIps(Text("ABCD"), Ips("000062 0001 00"), 99).size(), 99u);
}

}  // namespace
