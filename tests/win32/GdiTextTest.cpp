/*
 * Checks which font file a LOGFONT resolves to, the metrics it yields, the glyph bitmaps and text
 * extents drawn from it, and the cache that keeps rasterised glyphs. A test builds a LOGFONT with
 * Font, wraps it in a ScreenFont and reads metrics or bitmaps through that, or passes its DC
 * straight to the GDI calls. Bitmaps come back as padded rows of bits, which Stride and Bit turn
 * into pixel positions. The glyph cache outlives the font objects and is shared between threads,
 * so tests that count its entries or hits flush it first.
 */
#include "GdiTestSupport.h"

#include <tempowin/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

using gditest::Font;
using gditest::Identity;
using gditest::ScreenFont;

namespace {

// With no slash in the path find_last_of gives npos, and npos + 1 wraps to 0, so the whole string
// comes back.
std::string BaseName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// Bytes in a row: the width in bits rounded up to whole 32-bit words. A width of 27 gives 58 / 32
// = 1 word, 4 bytes; 33 gives 64 / 32 = 2 words, 8 bytes. The division has to come before the
// multiplication, as it does the rounding.
size_t Stride(const GLYPHMETRICS& gm) {
    return (size_t(gm.gmBlackBoxX) + 31) / 32 * 4;
}

// The leftmost pixel is the top bit of its byte: x = 10 reads byte 1 of the row with mask 0x80 >>
// 2 = 0x20. Nothing is range-checked, so x must stay below Stride * 8 and y below the box height;
// x may run into the padding.
bool Bit(const std::vector<unsigned char>& bits, const GLYPHMETRICS& gm, size_t x, size_t y) {
    return (bits[y * Stride(gm) + x / 8] & (0x80 >> (x % 8))) != 0;
}

TEST(GdiFont, ArialResolvesToLiberationSansWhateverTheCharacterSet) {
    for (BYTE charSet : {BYTE(ANSI_CHARSET), BYTE(DEFAULT_CHARSET), BYTE(HANGEUL_CHARSET)}) {
        ScreenFont f(Font(28, "Arial", charSet));
        EXPECT_EQ(BaseName(f.File()), "LiberationSans-Regular.ttf") << int(charSet);
    }
    // The lower-case face name shows that names match without regard to case, and weight and
    // italic together must select a single file that has both.
    LOGFONTA boldItalic = Font(28, "arial", ANSI_CHARSET, FW_BOLD);
    boldItalic.lfItalic = 1;
    EXPECT_EQ(BaseName(ScreenFont(boldItalic).File()), "LiberationSans-BoldItalic.ttf");
}

// Ascent and descent are whole pixels that must still add up to the height asked for, so rounding
// them apart may not gain or lose a pixel, even in a cell 1 pixel high.
TEST(GdiFont, PositiveHeightIsTheCellHeight) {
    for (LONG h : {1, 8, 13, 16, 28, 48, 100, 333}) {
        const TEXTMETRICA tm = ScreenFont(Font(h)).Metrics();
        EXPECT_EQ(tm.tmHeight, h);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, h);
        EXPECT_GE(tm.tmInternalLeading, 0) << h;
    }
}

TEST(GdiFont, NegativeHeightIsTheCharacterHeight) {
    for (LONG h : {-8, -12, -20, -48, -100}) {
        const TEXTMETRICA tm = ScreenFont(Font(h)).Metrics();
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -h);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        // The cell is 2288 / 2048 = 1.117 of the em. Even at 8 pixels that is 8.94, which still
        // rounds to more than 8.
        EXPECT_GT(tm.tmHeight, -h); // Liberation Sans' cell is larger than its em
    }
}

TEST(GdiFont, LiberationSansMetricsAtTwentyEightPixels) {
    // Cell 2288 font units (1854 up, 434 down) on a 2048 em; line gap 67.
    const TEXTMETRICA tm = ScreenFont(Font(28)).Metrics();
    // The em is 28 * 2048 / 2288 = 25 pixels, and the rest follows from it: 1854 * 25 / 2048 =
    // 22.6 up, 434 * 25 / 2048 = 5.3 down, 28 - 25 = 3 of internal leading, and 67 * 25 / 2048 =
    // 0.8 of external leading, each rounded to the nearest pixel.
    EXPECT_EQ(tm.tmAscent, 23);
    EXPECT_EQ(tm.tmDescent, 5);
    EXPECT_EQ(tm.tmInternalLeading, 3);
    EXPECT_EQ(tm.tmExternalLeading, 1);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    // TMPF_FIXED_PITCH means the reverse of its name: the bit is set for a font of variable pitch,
    // as this one is.
    EXPECT_EQ(tm.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR | TMPF_FIXED_PITCH),
              TMPF_TRUETYPE | TMPF_VECTOR | TMPF_FIXED_PITCH);
}

TEST(GdiFont, ZeroHeightGivesTheDefaultCell) {
    EXPECT_EQ(ScreenFont(Font(0)).Metrics().tmHeight, TEMPO_DEFAULT_FONT_CELL);
}

TEST(GdiFont, AbsurdHeightsAreCapped) {
    // INT_MIN is here because its negation does not fit in an int, so the sign cannot simply be
    // flipped to get a size.
    for (LONG h : {LONG(INT_MAX), LONG(INT_MIN), LONG(100000), LONG(-100000)}) {
        ScreenFont f(Font(h));
        const TEXTMETRICA tm = f.Metrics();
        EXPECT_GE(tm.tmHeight, TEMPO_MAX_FONT_PIXELS) << h;
        // For a negative height the number is the em, and the cell is larger than that, so the
        // cell may pass the limit; twice the limit leaves room for it.
        EXPECT_LE(tm.tmHeight, 2 * TEMPO_MAX_FONT_PIXELS) << h;
        GLYPHMETRICS gm{};
        // Metrics alone would not show that the capped size can be drawn, so a wide glyph is
        // rasterised as well.
        const std::vector<unsigned char> bits = f.Bitmap('W', gm);
        ASSERT_FALSE(bits.empty()) << h;
        EXPECT_EQ(bits.size(), Stride(gm) * gm.gmBlackBoxY);
        EXPECT_LE(gm.gmBlackBoxY, unsigned(tm.tmHeight));
    }
}

TEST(GdiFont, FaceNameWithoutTerminatorIsReadOnlyToItsEnd) {
    LOGFONTA f = Font(20);
    // The name is the last member of LOGFONTA, so a search for its terminator that ignored
    // LF_FACESIZE would run off the end of the structure.
    std::memset(f.lfFaceName, 'A', LF_FACESIZE); // no zero anywhere in the name
    ScreenFont font(f);
    EXPECT_EQ(font.Metrics().tmHeight, 20);
    // A name that matches no installed face still ends in some font file.
    EXPECT_FALSE(font.File().empty());
}

TEST(GdiGlyph, BitmapRowsArePaddedToFourBytesMostSignificantBitLeftmost) {
    ScreenFont f(Font(-40));
    for (char c : std::string("A0l|W.")) {
        GLYPHMETRICS gm{};
        const std::vector<unsigned char> bits = f.Bitmap(UINT(c), gm);
        ASSERT_EQ(bits.size(), Stride(gm) * gm.gmBlackBoxY) << c;
        bool leftColumn = false, rightColumn = false, topRow = false, bottomRow = false;
        for (size_t y = 0; y < gm.gmBlackBoxY; ++y) {
            for (size_t x = 0; x < Stride(gm) * 8; ++x) {
                // Padding columns are checked and then skipped, so they can never count as ink on
                // the right edge.
                if (x >= gm.gmBlackBoxX) {
                    ASSERT_FALSE(Bit(bits, gm, x, y)) << c << " padding at " << x << "," << y;
                    continue;
                }
                const bool set = Bit(bits, gm, x, y);
                leftColumn |= set && x == 0;
                // Adding 1 to x, rather than taking 1 from the unsigned width, cannot wrap when a
                // width is 0.
                rightColumn |= set && x + 1 == gm.gmBlackBoxX;
                topRow |= set && y == 0;
                bottomRow |= set && y + 1 == gm.gmBlackBoxY;
            }
        }
        // The black box is tight: ink touches all four of its edges.
        EXPECT_TRUE(leftColumn && rightColumn && topRow && bottomRow) << c;
    }
}

TEST(GdiGlyph, GlyphSitsOnTheBaseline) {
    ScreenFont f(Font(-40));
    GLYPHMETRICS gm{};
    f.Bitmap('x', gm);
    EXPECT_EQ(gm.gmptGlyphOrigin.y, LONG(gm.gmBlackBoxY)); // no descender
    f.Bitmap('p', gm);
    // The tail of 'p' puts rows under the baseline, so its box is taller than its rise above it.
    EXPECT_LT(gm.gmptGlyphOrigin.y, LONG(gm.gmBlackBoxY));
}

TEST(GdiGlyph, SizeQueriesAndShortBuffers) {
    ScreenFont f(Font(-30));
    const MAT2 m = Identity();
    GLYPHMETRICS gm{};
    const DWORD size = GetGlyphOutlineA(f.Dc(), 'B', GGO_BITMAP, &gm, 0, NULL, &m);
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> buffer(size + 8, 0xAB);
    EXPECT_EQ(GetGlyphOutlineA(f.Dc(), 'B', GGO_BITMAP, &gm, 0, buffer.data(), &m), size);
    EXPECT_EQ(buffer[0], 0xAB); // a size of 0 writes nothing
    // One byte too few is an error for the whole call, and not a cue to return part of the bitmap.
    EXPECT_EQ(GetGlyphOutlineA(f.Dc(), 'B', GGO_BITMAP, &gm, size - 1, buffer.data(), &m),
              GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(f.Dc(), 'B', GGO_BITMAP, &gm, size + 8, buffer.data(), &m), size);
    EXPECT_EQ(buffer[size], 0xAB);
    GLYPHMETRICS metricsOnly{};
    EXPECT_NE(GetGlyphOutlineA(f.Dc(), 'B', GGO_METRICS, &metricsOnly, 0, NULL, &m), GDI_ERROR);
    EXPECT_EQ(std::memcmp(&metricsOnly, &gm, sizeof gm), 0);
}

TEST(GdiGlyph, BlankGlyphHasSizeZeroAndAOneByOneBox) {
    ScreenFont f(Font(28));
    GLYPHMETRICS gm{};
    const MAT2 m = Identity();
    // A size of 0 is success here: a blank has no bitmap, yet its metrics are filled in. Failure
    // would be GDI_ERROR.
    EXPECT_EQ(GetGlyphOutlineA(f.Dc(), ' ', GGO_BITMAP, &gm, 0, NULL, &m), 0u);
    EXPECT_EQ(gm.gmBlackBoxX, 1u);
    EXPECT_EQ(gm.gmBlackBoxY, 1u);
    EXPECT_EQ(gm.gmCellIncX, 7); // 569 of 2048 units at 25 pixels an em
    EXPECT_EQ(gm.gmCellIncY, 0);
}

TEST(GdiGlyph, MissingCharacterDrawsTheMissingGlyphShape) {
    ScreenFont f(Font(-30));
    GLYPHMETRICS notdefMetrics{}, missingMetrics{};
    const std::vector<unsigned char> notdef = f.Bitmap(0, notdefMetrics, GGO_GLYPH_INDEX);
    // 0x81 is one of the five bytes code page 1252 leaves undefined.
    const std::vector<unsigned char> missing = f.Bitmap(0x81, missingMetrics);
    // Needed before the comparison, which two failed, empty bitmaps would also pass.
    ASSERT_FALSE(notdef.empty());
    EXPECT_EQ(missing, notdef);
    EXPECT_EQ(std::memcmp(&missingMetrics, &notdefMetrics, sizeof notdefMetrics), 0);
    GLYPHMETRICS a{};
    EXPECT_NE(f.Bitmap('A', a), notdef);
}

TEST(GdiGlyph, UnsupportedRequestsFailWithGdiError) {
    ScreenFont f(Font(20));
    const MAT2 identity = Identity();
    MAT2 scaled = identity;
    scaled.eM11.value = 2;
    GLYPHMETRICS gm{};
    HDC bogus = reinterpret_cast<HDC>(&gm);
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
        const UINT code = (c.format & GGO_GLYPH_INDEX) ? 0xFFFFu : UINT('A');
        // With size 0 and no buffer this is a plain size query, so nothing about a buffer can be
        // the cause of the error.
        EXPECT_EQ(GetGlyphOutlineA(c.dc, code, c.format, c.metrics, 0, NULL, c.transform),
                  GDI_ERROR)
            << c.what;
    }
    TEXTMETRICA tm;
    EXPECT_FALSE(GetTextMetricsA(NULL, &tm));
    EXPECT_FALSE(GetTextMetricsA(f.Dc(), NULL));
    SIZE size;
    EXPECT_FALSE(GetTextExtentPoint32A(f.Dc(), "abc", -1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(f.Dc(), NULL, 3, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(bogus, "abc", 3, &size));
}

TEST(GdiText, ExtentIsTheSumOfCellIncrementsByTheCellHeight) {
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
    // A count of 0 is valid, unlike -1, and yields the line height with no width.
    ASSERT_TRUE(GetTextExtentPoint32A(f.Dc(), "", 0, &size));
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 36);
}

TEST(GdiCache, RepeatedGlyphsComeFromTheCacheUnchanged) {
    TempoFlushFontCache();
    GLYPHMETRICS gm{};
    // The ScreenFont is a temporary that is gone by the end of the statement, so the later hit
    // shows that cached glyphs do not belong to a font object.
    std::vector<unsigned char> first = ScreenFont(Font(-33)).Bitmap('g', gm);
    // Read after the first drawing, so that the miss it caused is not counted against the second.
    TempoGdiCacheStats before{};
    TempoGetGdiCacheStats(&before);
    EXPECT_EQ(ScreenFont(Font(-33)).Bitmap('g', gm), first); // a new font object, same glyph
    TempoGdiCacheStats after{};
    TempoGetGdiCacheStats(&after);
    EXPECT_EQ(after.glyphMisses, before.glyphMisses);
    EXPECT_GT(after.glyphHits, before.glyphHits);
    TempoFlushFontCache();
    EXPECT_EQ(ScreenFont(Font(-33)).Bitmap('g', gm), first); // rasterised again, identically
}

// Each bitmap differs from the first request in one property: weight, size, slant or face. A cache
// key that left one of them out would hand back the regular glyph and make the two equal.
TEST(GdiCache, StyleAndSizeKeyTheirOwnGlyphs) {
    GLYPHMETRICS gm{};
    const auto regular = ScreenFont(Font(-30)).Bitmap('a', gm);
    EXPECT_NE(ScreenFont(Font(-30, "Arial", ANSI_CHARSET, FW_BOLD)).Bitmap('a', gm), regular);
    EXPECT_NE(ScreenFont(Font(-31)).Bitmap('a', gm), regular);
    LOGFONTA italic = Font(-30);
    italic.lfItalic = 1;
    EXPECT_NE(ScreenFont(italic).Bitmap('a', gm), regular);
    EXPECT_NE(ScreenFont(Font(-30, "Liberation Serif")).Bitmap('a', gm), regular);
}

TEST(GdiCache, StaysWithinItsByteLimit) {
    TempoFlushFontCache();
    // The largest size gives the largest bitmaps, so that a few dozen glyphs overrun the limit.
    ScreenFont f(Font(-TEMPO_MAX_FONT_PIXELS));
    GLYPHMETRICS gm{};
    for (char c = 'A'; c <= 'z'; ++c) {
        f.Bitmap(UINT(c), gm);
    }
    TempoGdiCacheStats stats{};
    TempoGetGdiCacheStats(&stats);
    EXPECT_LE(stats.glyphBytes, stats.glyphByteLimit);
    // 'A' to 'z' is 65 to 122, 58 characters with the signs between the cases. The cache was empty
    // at the start, so holding fewer than 58 means that some were dropped.
    EXPECT_LT(stats.glyphs, size_t('z' - 'A' + 1)); // something had to go
    TempoFlushFontCache();
}

TEST(GdiCache, ThreadsDrawingAtOnceGetTheSameGlyphs) {
    const LONG heights[] = {-18, 24, -40, 52};
    std::vector<std::vector<unsigned char>> expected;
    for (LONG h : heights) {
        GLYPHMETRICS gm{};
        expected.push_back(ScreenFont(Font(h)).Bitmap('Q', gm));
    }
    // The expected bitmaps were drawn by one thread. Emptying the cache now makes the threads
    // start cold and rasterise at the same time.
    TempoFlushFontCache();
    // One slot for each thread, so the counts need no lock. They are compared only after the
    // joins.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop goes on changing it; the rest is taken by reference and
        // lives until the threads are joined.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Shifts each thread by one size: thread 1 goes through 1, 2, 3, 0, so threads
                // both share glyphs and compete with different ones.
                const int k = (t + i) % 4;
                GLYPHMETRICS gm{};
                if (ScreenFont(Font(heights[k])).Bitmap('Q', gm) != expected[size_t(k)]) {
                    ++mismatches[size_t(t)];
                }
                // Thread 0 empties the cache at i = 0, 10, 20, 30 and 40 while the others may be
                // in the middle of using it; their bitmaps must not change.
                if (t == 0 && i % 10 == 0) {
                    TempoFlushFontCache();
                }
            }
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
