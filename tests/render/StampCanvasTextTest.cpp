// DrawStampText on Liberation Sans ("Arial"), pixel for pixel. These tests
// run on both builds: our GDI on Linux, and Windows' own under Wine.
#include "StampTextDrawing.h"

#include "render/ColorEncoding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using canvastest::ExtentOf;
using canvastest::Font;
using canvastest::InkMask;
using canvastest::kBox;
using canvastest::kText;
using canvastest::Mask;
using canvastest::Pattern;
using canvastest::PatternFrame;
using canvastest::ReadPixels;
using canvastest::Stamp;

namespace {

// The committed picture of a stamp. With TEMPOMARK_WRITE_FIXTURES set the test
// writes it instead; look at it (any PBM viewer, or the text itself) before
// committing.
void ExpectFixture(const Mask& drawn, const std::string& name, const std::string& comment) {
    const std::string path = std::string(TEMPOMARK_TEST_DATA) + "/render/" + name;
    if (std::getenv("TEMPOMARK_WRITE_FIXTURES")) {
        std::ofstream(path) << canvastest::ToPbm(drawn, comment);
        GTEST_SKIP() << "wrote " << path;
    }
    Mask expected;
    ASSERT_TRUE(canvastest::ReadPbm(path, expected)) << path;
    EXPECT_EQ(drawn, expected) << "drawn:\n"
                               << canvastest::Picture(drawn) << "expected:\n"
                               << canvastest::Picture(expected);
}

TEST(StampCanvasText, StringMatchesItsFixturePixelForPixel) {
    Bitmap frame = PatternFrame(72, 30);
    Stamp(frame, 3, 2, "Ag1:y,", Font(24));
    ExpectFixture(InkMask(frame, ColorToPixel64(kText)), "StampText_Ag1y_cell24.pbm",
                  "\"Ag1:y,\" in Arial (Liberation Sans), lfHeight 24, at (3, 2)");
}

TEST(StampCanvasText, BoxIsTheExtentWideAndOneRowTallerThanTheText) {
    const LOGFONTA font = Font(-20);
    Bitmap plain = PatternFrame(90, 40);
    Stamp(plain, 5, 4, "10:42", font);
    const Mask text = InkMask(plain, ColorToPixel64(kText));

    Bitmap boxed = PatternFrame(90, 40);
    Stamp(boxed, 5, 4, "10:42", font, 1);
    const SIZE extent = ExtentOf("10:42", font);

    // After the box the text colour has come back through its packed form.
    const BMM_Color_64 box = ColorToPixel64(Color(kBox));
    const BMM_Color_64 ink = ColorToPixel64(Color(Pixel64ToPacked(ColorToPixel64(kText))));
    const std::vector<BMM_Color_64> pixels = ReadPixels(boxed);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 90; ++x) {
            const BMM_Color_64 p = pixels[size_t(y) * 90 + x];
            const bool inBox = x >= 5 && x < 5 + extent.cx && y >= 4 && y <= 4 + extent.cy;
            const bool inked = text.bits[size_t(y) * 90 + x] != 0;
            const BMM_Color_64 expected = inked ? ink : inBox ? box : Pattern(x, y);
            ASSERT_EQ(p, expected) << x << "," << y;
        }
    }
}

// A text crossing any edge draws exactly what the same text draws inside a
// larger frame; nothing lands on a neighbouring row and the rest stays as it was.
TEST(StampCanvasText, ClippingAtEveryEdgeLeavesTheRestBitIdentical) {
    const LOGFONTA font = Font(22);
    const int bigX = 60, bigY = 40;
    Bitmap big = PatternFrame(200, 110);
    Stamp(big, bigX, bigY, "Wj 09", font, 1);
    const std::vector<BMM_Color_64> reference = ReadPixels(big);

    struct Case {
        const char* what;
        int x, y;
    } cases[] = {
        {"left", -11, 5},          {"right", 50, 5},         {"top", 10, -9},
        {"bottom", 10, 12},        {"top left", -7, -13},    {"bottom right", 41, 9},
        {"wholly left", -300, 5},  {"wholly right", 400, 5}, {"wholly above", 10, -100},
        {"wholly below", 10, 100},
    };
    const int w = 70, h = 26;
    for (const Case& c : cases) {
        // Frame pixel (i, j) stands where big-frame pixel (i + ox, j + oy) does.
        const int ox = bigX - c.x, oy = bigY - c.y;
        Bitmap small = PatternFrame(w, h, ox, oy);
        const std::vector<BMM_Color_64> before = ReadPixels(small);
        Stamp(small, c.x, c.y, "Wj 09", font, 1);
        const std::vector<BMM_Color_64> after = ReadPixels(small);
        int drawn = 0;
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                const int bx = i + ox, by = j + oy;
                const bool inBig = bx >= 0 && bx < 200 && by >= 0 && by < 110;
                const BMM_Color_64 expected =
                    inBig ? reference[size_t(by) * 200 + bx] : Pattern(bx, by);
                ASSERT_EQ(after[size_t(j) * w + i], expected) << c.what << " at " << i << "," << j;
                drawn += !(after[size_t(j) * w + i] == before[size_t(j) * w + i]);
            }
        }
        if (std::string(c.what).rfind("wholly", 0) == 0) {
            EXPECT_EQ(drawn, 0) << c.what;
        } else {
            EXPECT_GT(drawn, 50) << c.what;
        }
    }
}

TEST(StampCanvasText, EmptyTextDrawsNothingEvenWithABox) {
    Bitmap frame = PatternFrame(20, 20);
    const std::vector<BMM_Color_64> before = ReadPixels(frame);
    Stamp(frame, 2, 2, "", Font(16), 1);
    EXPECT_EQ(ReadPixels(frame), before);
}

TEST(StampCanvasText, SpacesAdvanceThePenAndPlotNothing) {
    Bitmap spaced = PatternFrame(80, 24);
    Stamp(spaced, 1, 1, "  7", Font(18));
    Bitmap moved = PatternFrame(80, 24);
    const SIZE extent = ExtentOf("  ", Font(18));
    ASSERT_GT(extent.cx, 0);
    Stamp(moved, 1 + extent.cx, 1, "7", Font(18));
    EXPECT_EQ(ReadPixels(spaced), ReadPixels(moved));
}

} // namespace
