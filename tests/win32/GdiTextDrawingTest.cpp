// Text output (gdi/TextDrawing.cpp) on real fonts, pixel for pixel.
#include "GdiTestSupport.h"

#include <tempowin/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

using namespace gditest;

// Text lands where its glyph bitmaps say: the cell's top at y, the baseline
// tmAscent below it, each glyph at its origin.
TEST(GdiTextDrawing, TextOutPlacesGlyphsExactlyInLiberationSans) {
    gditest::ScreenFont probe(gditest::Font(-20));
    ASSERT_NE(probe.File().find("LiberationSans-Regular"), std::string::npos);
    MemoryCanvas c(60, 40);
    HFONT font = MakeFont(-20);
    SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, kBlue);
    ASSERT_TRUE(TextOutA(c.dc, 10, 5, "H", 1));
    GLYPHMETRICS gm{};
    std::vector<unsigned char> bits = probe.Bitmap('H', gm);
    const int ascent = probe.Metrics().tmAscent;
    const int left = 10 + gm.gmptGlyphOrigin.x;
    const int top = 5 + ascent - gm.gmptGlyphOrigin.y;
    const size_t stride = (gm.gmBlackBoxX + 31) / 32 * 4;
    int inked = 0;
    for (UINT y = 0; y < gm.gmBlackBoxY; ++y) {
        for (UINT x = 0; x < gm.gmBlackBoxX; ++x) {
            const bool on = bits[y * stride + x / 8] & (0x80 >> (x % 8));
            ASSERT_EQ(c.At(left + int(x), top + int(y)) == kBlue, on) << x << "," << y;
            inked += on;
        }
    }
    EXPECT_EQ(c.Count(kBlue), inked);
    // The numbers themselves, so that a shift in both places shows too.
    EXPECT_EQ(ascent, 18);
    EXPECT_EQ(c.Ink().left, 11);
    EXPECT_EQ(c.Ink().top, 9);
    EXPECT_EQ(c.Ink().bottom, 23);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(GdiTextDrawing, AnOpaqueBackgroundFillsTheTextCell) {
    MemoryCanvas c(60, 30);
    HFONT font = MakeFont(-12);
    SelectObject(c.dc, font);
    SetBkColor(c.dc, kRed);
    SetTextColor(c.dc, kBlue);
    TextOutA(c.dc, 3, 4, "Ab", 2);
    SIZE extent{};
    GetTextExtentPoint32A(c.dc, "Ab", 2, &extent);
    const RECT cell{3, 4, 3 + extent.cx, 4 + extent.cy};
    EXPECT_EQ(c.Ink().left, cell.left);
    EXPECT_EQ(c.Ink().right, cell.right);
    EXPECT_EQ(c.Ink().bottom, cell.bottom);
    EXPECT_EQ(c.Count(kRed) + c.Count(kBlue), extent.cx * extent.cy);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

} // namespace
