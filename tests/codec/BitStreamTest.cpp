/*
 * Checks the bit layer of TCODEC. ReadBits takes pairs of bytes from PackedData as 16-bit words,
 * high byte first, and hands out their bits most significant first, moving PackedPos on by 2 for
 * each pair it loads. WriteBits lays bits most significant first, and FlushBits pads the last byte
 * with zeros. Bytes beyond the data read as 0, and StreamLength comes out as the bits actually
 * used, rounded up to whole bytes. ResetTables is checked for the state it leaves in Succ and
 * SuccCount.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BitReader.h"
#include "CodecTestSupport.h"

namespace {

TEST(ReadBits, TakesPairsOfBytesHighHalfFirst) {
    TBytes packed = {0xA5, 0x0F, 0x33, 0x44};
    TCODEC codec(TestRows);
    codec.PackedData = packed;
    struct {
        std::uint8_t Bits;
        std::uint16_t Value;
        std::uint32_t PackedPos;
    } const steps[] = {{3, 5, 2}, {8, 0x28, 2}, {5, 15, 2}, {1, 0, 4}};
    for (const auto& step : steps) {
        EXPECT_EQ(ReadBits(codec, step.Bits), step.Value) << int(step.Bits);
        EXPECT_EQ(codec.PackedPos, step.PackedPos);
    }
    // Of the second pair's 16 bits one has been used, so 15 are left.
    EXPECT_EQ(codec.BitCount, 15);
}

TEST(ReadBits, SixteenBitsAtOnceAndBeyondTheEndReadAsZero) {
    TBytes packed = {0xBE, 0xEF, 0x80};
    TCODEC codec(TestRows);
    codec.PackedData = packed;
    EXPECT_EQ(ReadBits(codec, 16), 0xBEEF);
    EXPECT_EQ(ReadBits(codec, 16), 0x8000);  // the missing fourth byte reads as 0
    EXPECT_EQ(codec.PackedPos, 4u);
    // Even wholly past the end, another pair is loaded as zeros, which moves PackedPos to 6.
    EXPECT_EQ(ReadBits(codec, 1), 0);  // wholly past the end
    EXPECT_EQ(codec.PackedPos, 6u);
    // 33 bits used round up to 5 bytes; with 3 bytes given, 2 lay beyond the data.
    EXPECT_EQ(codec.StreamLength(), 5u);
    EXPECT_EQ(codec.BytesPastEnd(), 2u);
}

// 00000001 0 00000000 000 and seven 1 bits: the first worked example's 27 bits.
TEST(WriteBits, LaysBitsMostSignificantFirstAndFlushPadsWithZeros) {
    // The 0xEE fill shows which bytes the writer touched.
    TBytes packed(4, 0xEE);
    TCODEC codec(TestRows);
    codec.PackedData = packed;
    const std::pair<std::uint32_t, std::uint8_t> calls[] = {{1, 8}, {0, 1}, {0, 2}, {0, 2}, {0, 2},
                                                            {0, 2}, {0, 1}, {0, 2}, {1, 1}, {1, 1},
                                                            {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
    for (const auto& [value, bits] : calls) codec.WriteBits(value, bits);
    codec.FlushBits();
    // The calls make 27 bits; five padding zeros fill the fourth byte.
    EXPECT_EQ(packed, (TBytes{0x01, 0x00, 0x0F, 0xE0}));
    EXPECT_EQ(codec.PackedPos, 4u);
    EXPECT_EQ(codec.BitBuffer, 0u);

    TCODEC reader(TestRows);
    reader.PackedData = packed;
    for (const auto& [value, bits] : calls) EXPECT_EQ(ReadBits(reader, bits), value);
    EXPECT_EQ(reader.PackedPos, 4u);
    EXPECT_EQ(reader.StreamLength(), 4u);
}

TEST(WriteBits, ThirtySixBitsTakeFiveBytesAndSixToReadBack) {
    TBytes packed(5, 0);
    TCODEC codec(TestRows);
    codec.PackedData = packed;
    // 32 + 4 bits make four and a half bytes, flushed to 5. Reading the last 4 bits back loads a
    // third pair, so the reader's PackedPos reaches 6.
    codec.WriteBits(0xDEADBEEFu, 32);
    codec.WriteBits(0xA, 4);
    codec.FlushBits();
    EXPECT_EQ(codec.PackedPos, 5u);
    EXPECT_EQ(packed, (TBytes{0xDE, 0xAD, 0xBE, 0xEF, 0xA0}));

    TCODEC reader(TestRows);
    reader.PackedData = packed;
    EXPECT_EQ(ReadBits(reader, 16), 0xDEAD);
    EXPECT_EQ(ReadBits(reader, 16), 0xBEEF);
    EXPECT_EQ(ReadBits(reader, 4), 0xA);
    EXPECT_EQ(reader.PackedPos, 6u);
    EXPECT_EQ(reader.StreamLength(), 5u);
    EXPECT_EQ(reader.BytesPastEnd(), 0u);  // only the spare byte of the last pair lay beyond
}

// Bits above the count must not reach the bits still waiting in the buffer.
TEST(WriteBits, IgnoresHighBitsAndZeroWidth) {
    struct {
        std::vector<std::pair<std::uint32_t, std::uint8_t>> Calls;
        TBytes Expected;
    } const cases[] = {
        {{{0xFFFFFFFDu, 3}, {0xFFFFFFFFu, 0}}, {0xA0, 0x55}},
        {{{1, 1}, {0xFFFFFFF2u, 5}}, {0xC8, 0x55}},            // 1 10010, padded
        {{{0x5, 3}, {0xFFFFFF3Cu, 8}, {0, 5}}, {0xA7, 0x80}},  // 101 00111100 00000
    };
    // In the first case 0xFFFFFFFD keeps only its low bits 101, the zero-width call adds nothing,
    // and padding gives 0xA0, while the second byte keeps its 0x55.
    for (const auto& testCase : cases) {
        TBytes packed(2, 0x55);
        TCODEC codec(TestRows);
        codec.PackedData = packed;
        for (const auto& [value, bits] : testCase.Calls) codec.WriteBits(value, bits);
        codec.FlushBits();
        EXPECT_EQ(packed, testCase.Expected);
    }
}

TEST(FlushBits, StoresNothingAfterWholeBytes) {
    TBytes packed(2, 0x55);
    TCODEC codec(TestRows);
    codec.PackedData = packed;
    // With exactly 8 bits written the flush finds no partial byte, so PackedPos stays 1 and the
    // second byte keeps 0x55.
    codec.WriteBits(0x81, 8);
    codec.FlushBits();
    EXPECT_EQ(codec.PackedPos, 1u);
    EXPECT_EQ(packed, (TBytes{0x81, 0x55}));
}

TEST(WriteBits, DropsBytesThatDoNotFit) {
    TBytes storage = {0x11, 0x22, 0x33};
    TCODEC codec(TestRows);
    // The span covers only the first of the three stored bytes.
    codec.PackedData = std::span<std::uint8_t>(storage.data(), 1);
    codec.WriteBits(0xABCD, 16);
    codec.WriteBits(1, 1);
    codec.FlushBits();
    // PackedPos counts all three bytes of the 17 padded bits, but only the first lands; the bytes
    // outside the span keep 0x22 and 0x33.
    EXPECT_EQ(codec.PackedPos, 3u);
    EXPECT_EQ(storage, (TBytes{0xAB, 0x22, 0x33}));
}

TEST(ResetTables, EverySlotNamesItsOwnColor) {
    TCODEC codec(TestRows);
    // Every entry is first filled with non-zero values, so the reset has to write each field
    // itself.
    for (auto& row : codec.Succ)
        for (auto& entry : row) entry = {3, 7, 5, 2};
    for (auto& count : codec.SuccCount) count = 3;
    codec.ResetTables();
    for (std::uint8_t k = 0; k < 4; ++k) {
        for (int c = 0; c < 4; ++c) {
            // Succ is indexed by slot, then by colour: slot k of every colour holds colour k.
            EXPECT_EQ(codec.Succ[k][c].Color, k);
            EXPECT_EQ(codec.Succ[k][c].Freq, 0);
            EXPECT_EQ(codec.Succ[k][c].Code, 0);
            EXPECT_EQ(codec.Succ[k][c].CodeLen, 0);
        }
    }
    for (const auto count : codec.SuccCount) EXPECT_EQ(count, 0);
}

}  // namespace
