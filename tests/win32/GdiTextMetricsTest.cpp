// The metrics a realized font reports (gdi/font/TextMetrics.cpp): its cell,
// ascent, descent and leadings, on Liberation Sans.
#include "GdiTestSupport.h"

#include <tempowin/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace gditest;

// As Win32 gives them (measured through Wine's GDI): a positive height asks
// for the cell and gets the whole pixels an em whose rounded cell is no
// taller; a negative one is the em. Ascent, descent and the leadings are each
// rounded from font units at that em, so the cell can come out a pixel off
// the height asked for (33 gives 32, 40 gives 41), and the internal leading
// is the font's own, not the cell less the em.
TEST(GdiTextMetrics, HeightsGiveTheCellAndLeadingsGdiRoundsThemTo) {
    struct Case {
        const char* face;
        LONG height;
        LONG cell, ascent, descent, internal, external;
    } cases[] = {
        {"Arial", 1, 1, 1, 0, 0, 0},
        {"Arial", 8, 7, 6, 1, 1, 0},
        {"Arial", 13, 14, 11, 3, 1, 0},
        {"Arial", 14, 14, 11, 3, 1, 0},
        {"Arial", 28, 28, 23, 5, 3, 1},
        {"Arial", 33, 32, 26, 6, 3, 1},
        {"Arial", 40, 41, 33, 8, 4, 1},
        {"Arial", 52, 52, 42, 10, 5, 2},
        {"Arial", 100, 100, 81, 19, 10, 3},
        {"Arial", -8, 9, 7, 2, 1, 0},
        {"Arial", -12, 14, 11, 3, 1, 0},
        {"Arial", -37, 41, 33, 8, 4, 1},
        {"Arial", -48, 53, 43, 10, 6, 2},
        {"Arial", -100, 112, 91, 21, 12, 3},
        {"Liberation Serif", 18, 17, 14, 3, 2, 1},
        {"Liberation Mono", -21, 23, 17, 6, 3, 0},
    };
    for (const Case& c : cases) {
        const TEXTMETRICA tm = ScreenFont(Font(c.height, c.face)).Metrics();
        EXPECT_EQ(tm.tmHeight, c.cell) << c.face << " " << c.height;
        EXPECT_EQ(tm.tmAscent, c.ascent) << c.face << " " << c.height;
        EXPECT_EQ(tm.tmDescent, c.descent) << c.face << " " << c.height;
        EXPECT_EQ(tm.tmInternalLeading, c.internal) << c.face << " " << c.height;
        EXPECT_EQ(tm.tmExternalLeading, c.external) << c.face << " " << c.height;
    }
}

TEST(GdiTextMetrics, WidthsAreTheAverageAndTheBoundingBoxAtTheEm) {
    // Liberation Sans at 36 pixels an em: xAvgCharWidth 1187 and a bounding
    // box 3780 units wide, of 2048.
    const TEXTMETRICA tm = ScreenFont(Font(-36)).Metrics();
    EXPECT_EQ(tm.tmAveCharWidth, 21);
    EXPECT_EQ(tm.tmMaxCharWidth, 66);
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
