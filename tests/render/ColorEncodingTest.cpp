/*
 * Checks the conversions between float colours, packed 8-bit colours and 16-bit pixels, and the
 * truncation to int32_t. The expected values pin down exact bits, including what happens to
 * channels outside 0 to 1, which wrap instead of clamping. Two ways of packing are covered, one
 * that truncates and one that rounds, and each has its own matching way back to a float colour.
 */
#include "render/ColorEncoding.h"
#include "render/Truncate.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

Color Grey(float v) {
    return Color(v, v, v);
}
uint32_t Red(PackedRGB p) {
    return p & 0xFF;
}

// The byte is the high half of a truncated 16-bit value. 1.002 * 65535 gives 65666, whose low 16
// bits are 130, so the byte is 0; -0.1 gives -6553, which wraps to 58983, or 0xE667, and so to
// 230.
TEST(ColorEncoding, ColorToPackedTruncatesAndWraps) {
    struct Case {
        float channel;
        uint32_t byte;
    } cases[] = {{0.0f, 0}, {0.5f, 127}, {1.0f, 255}, {1.002f, 0}, {-0.1f, 230}};
    for (const Case& c : cases) {
        const PackedRGB p = ColorToPacked(Grey(c.channel));
        EXPECT_EQ(p, c.byte | (c.byte << 8) | (c.byte << 16)) << c.channel;
    }
}

TEST(ColorEncoding, ChannelsLandInTheirBytes) {
    EXPECT_EQ(ColorToPacked(Color(1.0f, 0.0f, 0.5f)), 0x7F00FFu);
    EXPECT_EQ(ColorToPackedRounded(Color(1.0f, 0.0f, 0.5f)), 0x8000FFu);
    const Color c = PackedToColor(0x00FF00u);
    EXPECT_EQ(c.g, 1.0f);
    // Red and blue are compared with each other because a zero byte does not unpack to 0.0.
    EXPECT_EQ(c.r, c.b);
}

TEST(ColorEncoding, ColorToPackedRoundedRoundsHalfUp) {
    EXPECT_EQ(Red(ColorToPackedRounded(Grey(0.5f))), 128u);
    EXPECT_EQ(Red(ColorToPackedRounded(Grey(1.0f))), 255u);
    EXPECT_EQ(Red(ColorToPackedRounded(Grey(0.0f))), 0u);
    EXPECT_EQ(Red(ColorToPackedRounded(Grey(-0.1f))), 231u); // -25 keeps its low byte
}

// Byte k becomes (256k + 255) / 65535, so 0 gives 255 / 65535 and 255 gives exactly 1.
TEST(ColorEncoding, PackedToColorSpreadsOver16Bits) {
    EXPECT_EQ(PackedToColor(0).r, 0.0038910506f);
    EXPECT_EQ(PackedToColor(0xFFFFFF).r, 1.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(PackedToColor(0).r),
              std::bit_cast<uint32_t>(255.0f * std::bit_cast<float>(0x37800080u)));
}

TEST(ColorEncoding, EveryByteRoundTrips) {
    for (uint32_t k = 0; k < 256; ++k) {
        const PackedRGB grey = k | (k << 8) | (k << 16);
        EXPECT_EQ(ColorToPacked(PackedToColor(grey)), grey) << k;
        EXPECT_EQ(ColorToPackedRounded(Color(grey)), grey) << k;
        // Byte 126 unpacks to 32511 / 65535, which is 126.502 on the 8-bit scale and rounds to
        // 127. Byte 127 gives 127.498 and stays 127, so the shift by one ends at 126.
        if (k <= 126) { // the two pairs do not mix
            EXPECT_EQ(Red(ColorToPackedRounded(PackedToColor(k))), k + 1) << k;
        }
    }
}

TEST(ColorEncoding, Pixel64KeepsLow16BitsAndOpaqueAlpha) {
    const BMM_Color_64 p = ColorToPixel64(Color(1.0f, 0.5f, 1.5f));
    EXPECT_EQ(p.r, 65535);
    EXPECT_EQ(p.g, 32767);
    EXPECT_EQ(p.b, 98302 & 0xFFFF);
    EXPECT_EQ(p.a, 0xFFFF);
    EXPECT_EQ(Pixel64ToPacked(BMM_Color_64{0x12FF, 0xAB00, 0x00FF, 0x1234}), 0x00AB12u);
}

TEST(ColorEncoding, NonFiniteAndHugeChannelsGiveTheIndefiniteInteger) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0x80000000 has zero in every byte the encodings keep.
    for (float f : {nan, inf, -inf, 1e10f, -1e10f}) {
        EXPECT_EQ(ColorToPackedRounded(Grey(f)), 0u) << f;
    }
    // 40000 * 65535 is past the 32-bit range, 40000 * 255 is not.
    for (float f : {nan, inf, -inf, 1e10f, -1e10f, 40000.0f}) {
        // The rounded test leaves 40000 out because 40000 * 255 is 0x9BA3C0, whose low byte is not
        // zero.
        EXPECT_EQ(ColorToPacked(Grey(f)), 0u) << f;
        const BMM_Color_64 p = ColorToPixel64(Grey(f));
        EXPECT_EQ(p.r, 0) << f;
        EXPECT_EQ(p.a, 0xFFFF);
    }
}

// The range applies after the fraction is dropped, so 2147483647.9 still fits. INT32_MIN is both a
// proper result, as for -2147483648.9, and the answer for NaN and overflow.
TEST(Truncate, TruncatesTowardZeroInsideTheRange) {
    struct Case {
        double in;
        int32_t out;
    } cases[] = {{10.9, 10},
                 {-3.7, -3},
                 {-0.99, 0},
                 {2147483647.9, INT32_MAX},
                 {-2147483648.9, INT32_MIN},
                 {2147483648.0, INT32_MIN},
                 {-2147483649.0, INT32_MIN},
                 {std::nan(""), INT32_MIN},
                 {std::numeric_limits<double>::infinity(), INT32_MIN}};
    for (const Case& c : cases) {
        EXPECT_EQ(TruncateToInt32(c.in), c.out) << c.in;
    }
}

} // namespace
