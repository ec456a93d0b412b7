// Text metrics, extents and glyph bitmaps as the GDI calls hand them out
// (gdi/TextQueries.cpp, gdi/font/Rasteriser.cpp).
#include "GdiTestSupport.h"

#include <tempowin/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace gditest;

// The black box is the hinted outline's box rounded out to whole pixels and
// cut to the cell, as Win32 reports it (measured through Wine's GDI): the
// bar of '|' reaches 9 pixels below the baseline, and is cut at the descent, 8.
TEST(GdiTextQueries, BlackBoxesAreTheOutlinesRoundedOutAndCutToTheCell) {
    // x and y are the expected glyph origin. y is the height of the top row above the baseline, so
    // y - height tells where the bottom edge falls: '|' gives 29 - 37 = -8, eight pixels below the
    // baseline, while '.' gives 4 - 4 = 0 and stands on it.
    struct Case {
        char c;
        UINT width, height;
        LONG x, y;
    } cases[] = {{'A', 27, 28, 0, 28}, {'0', 20, 28, 1, 28}, {'l', 4, 29, 2, 29},
                 {'|', 5, 37, 3, 29},  {'W', 40, 28, 0, 28}, {'.', 5, 4, 3, 4}};
    // A negative height asks for 40 pixels to the em, and the figures in the table hold only at
    // that size.
    ScreenFont f(Font(-40));
    for (const Case& c : cases) {
        GLYPHMETRICS gm{};
        const std::vector<unsigned char> bits = f.Bitmap(UINT(c.c), gm);
        EXPECT_EQ(gm.gmBlackBoxX, c.width) << c.c;
        EXPECT_EQ(gm.gmBlackBoxY, c.height) << c.c;
        EXPECT_EQ(gm.gmptGlyphOrigin.x, c.x) << c.c;
        EXPECT_EQ(gm.gmptGlyphOrigin.y, c.y) << c.c;
    }
}

// Rows end on a 4-byte boundary: 'A', 27 pixels wide, takes 4 bytes a row, and 'W', 40 wide, takes
// 8, of which the last 24 bits must be clear.
TEST(GdiTextQueries, BitmapRowsArePaddedToFourBytesMostSignificantBitLeftmost) {
    ScreenFont f(Font(-40));
    for (char c : std::string("A0l|W.")) {
        GLYPHMETRICS gm{};
        const std::vector<unsigned char> bits = f.Bitmap(UINT(c), gm);
        // Stops the test on a wrong size, since Bit below could then index past the end of the
        // vector.
        ASSERT_EQ(bits.size(), Stride(gm) * gm.gmBlackBoxY) << c;
        for (size_t y = 0; y < gm.gmBlackBoxY; ++y) {
            for (size_t x = gm.gmBlackBoxX; x < Stride(gm) * 8; ++x) {
                ASSERT_FALSE(Bit(bits, gm, x, y)) << c << " padding at " << x << "," << y;
            }
        }
    }
    // The stem of 'l' fills its 4 columns: the first 4 bits of every row.
    GLYPHMETRICS gm{};
    const std::vector<unsigned char> stem = f.Bitmap('l', gm);
    for (size_t y = 0; y < gm.gmBlackBoxY; ++y) {
        EXPECT_EQ(stem[y * Stride(gm)], 0xF0) << "row " << y;
    }
}

// The origin's y counts up from the baseline to the top row. When it equals the box height the
// last row rests on the baseline; when it is smaller, the remaining rows hang below.
TEST(GdiTextQueries, GlyphSitsOnTheBaseline) {
    ScreenFont f(Font(-40));
    GLYPHMETRICS gm{};
    f.Bitmap('x', gm);
    EXPECT_EQ(gm.gmptGlyphOrigin.y, LONG(gm.gmBlackBoxY)); // no descender
    f.Bitmap('p', gm);
    EXPECT_LT(gm.gmptGlyphOrigin.y, LONG(gm.gmBlackBoxY));
}

TEST(GdiTextQueries, SizeQueriesAndShortBuffers) {
    ScreenFont f(Font(-30));
    const MAT2 m = Identity();
    GLYPHMETRICS gm{};
    const DWORD size = GetGlyphOutlineA(f.Dc(), 'B', GGO_BITMAP, &gm, 0, NULL, &m);
    ASSERT_GT(size, 0u);
    // The known fill and the eight spare bytes past the bitmap make a write show up where none may
    // happen.
    std::vector<unsigned char> buffer(size + 8, 0xAB);
    EXPECT_EQ(GetGlyphOutlineA(f.Dc(), 'B', GGO_BITMAP, &gm, 0, buffer.data(), &m), size);
    EXPECT_EQ(buffer[0], 0xAB); // a size of 0 writes nothing
    EXPECT_EQ(GetGlyphOutlineA(f.Dc(), 'B', GGO_BITMAP, &gm, size - 1, buffer.data(), &m),
              GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(f.Dc(), 'B', GGO_BITMAP, &gm, size + 8, buffer.data(), &m), size);
    EXPECT_EQ(buffer[size], 0xAB);
    GLYPHMETRICS metricsOnly{};
    EXPECT_NE(GetGlyphOutlineA(f.Dc(), 'B', GGO_METRICS, &metricsOnly, 0, NULL, &m), GDI_ERROR);
    // gm was last filled by the successful bitmap call, so this holds GGO_METRICS to the same box,
    // origin and increments.
    EXPECT_EQ(std::memcmp(&metricsOnly, &gm, sizeof gm), 0);
}

TEST(GdiTextQueries, ABlankGlyphHasSizeZeroAOneByOneBoxAndNoBytesToCopy) {
    ScreenFont f(Font(28));
    GLYPHMETRICS gm{};
    const MAT2 m = Identity();
    EXPECT_EQ(GetGlyphOutlineA(f.Dc(), ' ', GGO_BITMAP, &gm, 0, NULL, &m), 0u);
    EXPECT_EQ(gm.gmBlackBoxX, 1u);
    EXPECT_EQ(gm.gmBlackBoxY, 1u);
    // A cell of 28 pixels gives an em of 28 * 2048 / 2288 = 25.06, so 25, and the space then
    // advances 569 * 25 / 2048 = 6.95, so 7.
    EXPECT_EQ(gm.gmCellIncX, 7); // 569 of 2048 units at 25 pixels an em
    EXPECT_EQ(gm.gmCellIncY, 0);

    // Found by fuzzing: a blank glyph asked for with a buffer copied from a
    // bitmap that does not exist.
    GLYPHMETRICS into{};
    unsigned char buffer[8];
    std::memset(buffer, 0xA5, sizeof buffer);
    EXPECT_EQ(GetGlyphOutlineA(f.Dc(), ' ', GGO_BITMAP, &into, sizeof buffer, buffer, &m), 0u);
    EXPECT_EQ(into.gmBlackBoxX, 1u);
    for (unsigned char b : buffer) {
        EXPECT_EQ(b, 0xA5);
    }
}

TEST(GdiTextQueries, MissingCharacterDrawsTheMissingGlyphShape) {
    ScreenFont f(Font(-30));
    GLYPHMETRICS notdefMetrics{}, missingMetrics{};
    // Glyph 0 of a TrueType font is its missing glyph, fetched here by index rather than by
    // character.
    const std::vector<unsigned char> notdef = f.Bitmap(0, notdefMetrics, GGO_GLYPH_INDEX);
    // 0x81 is one of the five bytes code page 1252 leaves undefined.
    const std::vector<unsigned char> missing = f.Bitmap(0x81, missingMetrics);
    // Two empty bitmaps would compare equal and prove nothing.
    ASSERT_FALSE(notdef.empty());
    EXPECT_EQ(missing, notdef);
    EXPECT_EQ(std::memcmp(&missingMetrics, &notdefMetrics, sizeof notdefMetrics), 0);
    GLYPHMETRICS a{};
    // Rules out that every character draws the missing glyph.
    EXPECT_NE(f.Bitmap('A', a), notdef);
}

TEST(GdiTextQueries, UnsupportedRequestsFailWithGdiError) {
    ScreenFont f(Font(20));
    const MAT2 identity = Identity();
    MAT2 scaled = identity;
    scaled.eM11.value = 2;
    GLYPHMETRICS gm{};
    // The address of a local variable, which is no handle that GDI gave out.
    HDC bogus = reinterpret_cast<HDC>(&gm);
    // Each row spoils one argument of a call that is otherwise in order, so a row that fails
    // points at the check concerned.
    struct Case {
        const char* what;
        HDC dc;
        UINT format;
        GLYPHMETRICS* metrics;
        const MAT2* transform;
    } cases[] = {
        {"null dc", NULL, GGO_BITMAP, &gm, &identity},
        {"foreign dc", bogus, GGO_BITMAP, &gm, &identity},
        {"no metrics", f.Dc(), GGO_BITMAP, nullptr, &identity},
        {"no transform", f.Dc(), GGO_BITMAP, &gm, nullptr},
        {"scaled transform", f.Dc(), GGO_BITMAP, &gm, &scaled},
        {"outline format", f.Dc(), GGO_NATIVE, &gm, &identity},
        {"grey format", f.Dc(), GGO_GRAY8_BITMAP, &gm, &identity},
        {"glyph index past the font", f.Dc(), GGO_BITMAP | GGO_GLYPH_INDEX, &gm, &identity},
    };
    for (const Case& c : cases) {
        // A TrueType font has at most 65535 glyphs, so its highest possible index is 0xFFFE and
        // 0xFFFF lies past the end of any font.
        const UINT code = (c.format & GGO_GLYPH_INDEX) ? 0xFFFFu : UINT('A');
        EXPECT_EQ(GetGlyphOutlineA(c.dc, code, c.format, c.metrics, 0, NULL, c.transform),
                  GDI_ERROR)
            << c.what;
    }
    TEXTMETRICA tm;
    EXPECT_FALSE(GetTextMetricsA(NULL, &tm));
    EXPECT_FALSE(GetTextMetricsA(f.Dc(), NULL));
    SIZE size;
    // The DC and the string are good here, which leaves the negative count as the only reason to
    // fail.
    EXPECT_FALSE(GetTextExtentPoint32A(f.Dc(), "abc", -1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(f.Dc(), NULL, 3, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(bogus, "abc", 3, &size));
}

// Widths add up with no kerning between pairs such as 'Te', and an empty string still has the
// height of a line.
TEST(GdiTextQueries, ExtentIsTheSumOfCellIncrementsByTheCellHeight) {
    ScreenFont f(Font(36));
    const std::string text = "Tempo 12:34";
    LONG sum = 0;
    for (char c : text) {
        GLYPHMETRICS gm{};
        f.Bitmap(UINT(static_cast<unsigned char>(c)), gm);
        sum += gm.gmCellIncX;
    }
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(f.Dc(), text.c_str(), int(text.size()), &size));
    EXPECT_EQ(size.cx, sum);
    EXPECT_EQ(size.cy, 36);
    ASSERT_TRUE(GetTextExtentPoint32A(f.Dc(), "", 0, &size));
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 36);
}

} // namespace
