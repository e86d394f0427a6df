/*
 * Checks the two ways of converting an 8×8 tile: 16 planar bytes (eight low-plane rows, then eight
 * high-plane rows) and 64 pixel values of 0 to 3, one per byte in row order. The cases are fixed
 * tiles with known pixels, one bit-position check, out-of-range pixel values, and random round
 * trips.
 */
#include <gtest/gtest.h>

#include <random>

#include "TCODEC.h"

namespace {

using TPlanar = std::array<std::uint8_t, 16>;

// Each case repeats one row pattern down all eight rows. For example, low byte 0x81 and high byte
// 0x80 give pixel 0 = 1 + 2 = 3 and pixel 7 = 1 + 0 = 1.
TEST(TilePlanes, ConvertsBothWays) {
    struct {
        TPlanar Planar;
        std::array<std::uint8_t, 8> Row;  // every row of the pixel tile
    } const cases[] = {
        {{0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}, {0, 1, 0, 1, 0, 1, 0, 1}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}, {2, 2, 2, 2, 0, 0, 0, 0}},
        {{0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
         {3, 0, 0, 0, 0, 0, 0, 1}},
    };
    // Each tile is checked pixel by pixel and then converted back, so both directions must agree
    // on bit order and plane order.
    for (const auto& test : cases) {
        TPixelTile pixels;
        PlanesToPixels(test.Planar, pixels);
        for (int r = 0; r < 8; ++r)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(pixels[8 * r + x], test.Row[x]) << r << "," << x;
        TPlanar back;
        PixelsToPlanes(pixels, back);
        EXPECT_EQ(back, test.Planar);
    }
}

TEST(TilePlanes, BitSevenIsTheLeftmostPixelAndByteEightTheHighPlane) {
    // Byte 0 sets the leftmost pixel of row 0 in the low plane. Bytes 7 and 15 set bit 0 of row 7
    // in both planes, so the last pixel is 3 and the first pixel of row 7 stays 0.
    TPlanar planar = {0x80, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x01};
    TPixelTile pixels;
    PlanesToPixels(planar, pixels);
    EXPECT_EQ(pixels[0], 1);      // row 0, column 0
    EXPECT_EQ(pixels[63], 3);     // row 7, column 7
    EXPECT_EQ(pixels[7 * 8], 0);  // row 7, column 0
}

// Every pixel is 0xFF, outside 0 to 3, yet every plane byte comes out 0xFF. So each pixel's two
// low bits are used and both planes get them.
TEST(TilePlanes, NoColorPixelsBecomeColorThree) {
    TPixelTile pixels;
    pixels.fill(0xFF);
    TPlanar planar;
    PixelsToPlanes(pixels, planar);
    for (const auto byte : planar) EXPECT_EQ(byte, 0xFF);
}

// Random plane bytes cover every pixel combination: each pixel must land in 0 to 3 and convert
// back to the same 16 bytes.
TEST(TilePlanes, RoundTripOfRandomTiles) {
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        TPlanar planar;
        for (auto& byte : planar) byte = static_cast<std::uint8_t>(random());
        TPixelTile pixels;
        PlanesToPixels(planar, pixels);
        // ASSERT rather than EXPECT: one bad tile stops the loop instead of reporting up to 64
        // failures for it.
        for (const auto pixel : pixels) ASSERT_LT(pixel, 4);
        TPlanar back;
        PixelsToPlanes(pixels, back);
        ASSERT_EQ(back, planar);
    }
}

}  // namespace
