// The metrics a realized font reports (gdi/font/TextMetrics.cpp): its cell,
// ascent, descent and leadings, on Liberation Sans.
#include "GdiTestSupport.h"

#include <tempowin/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace gditest;

TEST(GdiTextMetrics, PositiveHeightIsTheCellHeight) {
    for (LONG h : {1, 8, 13, 16, 28, 48, 100, 333}) {
        const TEXTMETRICA tm = ScreenFont(Font(h)).Metrics();
        EXPECT_EQ(tm.tmHeight, h);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, h);
        EXPECT_GE(tm.tmInternalLeading, 0) << h;
    }
}

TEST(GdiTextMetrics, NegativeHeightIsTheCharacterHeight) {
    for (LONG h : {-8, -12, -20, -48, -100}) {
        const TEXTMETRICA tm = ScreenFont(Font(h)).Metrics();
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -h);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_GT(tm.tmHeight, -h); // Liberation Sans' cell is larger than its em
    }
}

TEST(GdiTextMetrics, LiberationSansMetricsAtTwentyEightPixels) {
    // Cell 2288 font units (1854 up, 434 down) on a 2048 em; line gap 67.
    const TEXTMETRICA tm = ScreenFont(Font(28)).Metrics();
    EXPECT_EQ(tm.tmAscent, 23);
    EXPECT_EQ(tm.tmDescent, 5);
    EXPECT_EQ(tm.tmInternalLeading, 3);
    EXPECT_EQ(tm.tmExternalLeading, 1);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    EXPECT_EQ(tm.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR | TMPF_FIXED_PITCH),
              TMPF_TRUETYPE | TMPF_VECTOR | TMPF_FIXED_PITCH);
}

TEST(GdiTextMetrics, ZeroHeightGivesTheDefaultCell) {
    EXPECT_EQ(ScreenFont(Font(0)).Metrics().tmHeight, TEMPO_DEFAULT_FONT_CELL);
}

TEST(GdiTextMetrics, AbsurdHeightsAreCapped) {
    for (LONG h : {LONG(INT_MAX), LONG(INT_MIN), LONG(100000), LONG(-100000)}) {
        ScreenFont f(Font(h));
        const TEXTMETRICA tm = f.Metrics();
        EXPECT_GE(tm.tmHeight, TEMPO_MAX_FONT_PIXELS) << h;
        EXPECT_LE(tm.tmHeight, 2 * TEMPO_MAX_FONT_PIXELS) << h;
        GLYPHMETRICS gm{};
        const std::vector<unsigned char> bits = f.Bitmap('W', gm);
        ASSERT_FALSE(bits.empty()) << h;
        EXPECT_EQ(bits.size(), Stride(gm) * gm.gmBlackBoxY);
        EXPECT_LE(gm.gmBlackBoxY, unsigned(tm.tmHeight));
    }
}

} // namespace
