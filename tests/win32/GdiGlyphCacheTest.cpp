// The glyph cache (gdi/font/GlyphCache.cpp): what keys a glyph, what it keeps,
// and its lock.
#include "GdiTestSupport.h"

#include <tempowin/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace gditest;

TEST(GdiGlyphCache, RepeatedGlyphsComeFromTheCacheUnchanged) {
    // Starting from an empty cache makes the first bitmap a fresh rasterisation, the reference for
    // the later two.
    TempoFlushFontCache();
    GLYPHMETRICS gm{};
    std::vector<unsigned char> first = ScreenFont(Font(-33)).Bitmap('g', gm);
    TempoGdiCacheStats before{};
    TempoGetGdiCacheStats(&before);
    EXPECT_EQ(ScreenFont(Font(-33)).Bitmap('g', gm), first); // a new font object, same glyph
    TempoGdiCacheStats after{};
    TempoGetGdiCacheStats(&after);
    // Bitmap asks for the outline twice, once for the size and once for the bytes, and neither
    // request may miss.
    EXPECT_EQ(after.glyphMisses, before.glyphMisses);
    EXPECT_GT(after.glyphHits, before.glyphHits);
    TempoFlushFontCache();
    EXPECT_EQ(ScreenFont(Font(-33)).Bitmap('g', gm), first); // rasterised again, identically
}

TEST(GdiGlyphCache, StyleAndSizeKeyTheirOwnGlyphs) {
    GLYPHMETRICS gm{};
    const auto regular = ScreenFont(Font(-30)).Bitmap('a', gm);
    // Each request from here on differs from the regular one in a single property: weight, size,
    // slant or face. A cache key that left one out would hand back the regular bitmap.
    EXPECT_NE(ScreenFont(Font(-30, "Arial", ANSI_CHARSET, FW_BOLD)).Bitmap('a', gm), regular);
    EXPECT_NE(ScreenFont(Font(-31)).Bitmap('a', gm), regular);
    LOGFONTA italic = Font(-30);
    italic.lfItalic = 1;
    EXPECT_NE(ScreenFont(italic).Bitmap('a', gm), regular);
    EXPECT_NE(ScreenFont(Font(-30, "Liberation Serif")).Bitmap('a', gm), regular);
}

// DejaVu Math TeX Gyre (fonts-dejavu-extra) has no bold file: a bold request
// gets its one regular face, emboldened, at the same size. The cache must keep
// the two bitmaps apart, whichever is drawn first.
TEST(GdiGlyphCache, SyntheticBoldIsKeptApartFromRegularOfTheSameFace) {
    const LOGFONTA regular = Font(-40, "DejaVu Math TeX Gyre");
    const LOGFONTA bold = Font(-40, "DejaVu Math TeX Gyre", ANSI_CHARSET, FW_BOLD);
    ASSERT_EQ(BaseName(ScreenFont(regular).File()), "DejaVuMathTeXGyre.ttf");
    // Both fonts must draw from one file, or the test would show only that different files are
    // kept apart.
    ASSERT_EQ(ScreenFont(bold).File(), ScreenFont(regular).File());
    EXPECT_EQ(ScreenFont(bold).Metrics().tmWeight, FW_BOLD);

    // Each call makes and destroys its own font, so only the cache can carry anything from one
    // drawing to the next.
    auto glyph = [](const LOGFONTA& f) {
        GLYPHMETRICS gm{};
        return ScreenFont(f).Bitmap('H', gm);
    };
    // Adds up the set bits of the bitmap, so a heavier glyph gives a larger number.
    auto ink = [](const std::vector<unsigned char>& bits) {
        size_t n = 0;
        for (unsigned char b : bits) {
            n += size_t(std::popcount(b));
        }
        return n;
    };
    TempoFlushFontCache();
    const std::vector<unsigned char> coldRegular = glyph(regular);
    // Flushing again before the bold glyph keeps the regular one from being served in its place,
    // so both references are drawn cold.
    TempoFlushFontCache();
    const std::vector<unsigned char> coldBold = glyph(bold);
    ASSERT_FALSE(coldRegular.empty());
    EXPECT_GT(ink(coldBold), ink(coldRegular)); // really emboldened

    TempoFlushFontCache();
    EXPECT_EQ(glyph(regular), coldRegular);
    EXPECT_EQ(glyph(bold), coldBold) << "bold drawn after regular";
    TempoFlushFontCache();
    EXPECT_EQ(glyph(bold), coldBold);
    EXPECT_EQ(glyph(regular), coldRegular) << "regular drawn after bold";
}

TEST(GdiGlyphCache, StaysWithinItsByteLimit) {
    TempoFlushFontCache();
    // The largest font size makes each bitmap big, so that a run of glyphs can overrun the byte
    // limit.
    ScreenFont f(Font(-TEMPO_MAX_FONT_PIXELS));
    GLYPHMETRICS gm{};
    // This runs over 58 codes, 65 to 122, including the six signs between Z and a.
    for (char c = 'A'; c <= 'z'; ++c) {
        f.Bitmap(UINT(c), gm);
    }
    TempoGdiCacheStats stats{};
    TempoGetGdiCacheStats(&stats);
    EXPECT_LE(stats.glyphBytes, stats.glyphByteLimit);
    EXPECT_LT(stats.glyphs, size_t('z' - 'A' + 1)); // something had to go
    TempoFlushFontCache();
}

TEST(GdiGlyphCache, ThreadsDrawingAtOnceGetTheSameGlyphs) {
    const LONG heights[] = {-18, 24, -40, 52};
    std::vector<std::vector<unsigned char>> expected;
    for (LONG h : heights) {
        GLYPHMETRICS gm{};
        // The references are made on one thread before any other starts.
        expected.push_back(ScreenFont(Font(h)).Bitmap('Q', gm));
    }
    TempoFlushFontCache();
    // Each thread writes only to its own element, so the counters need no lock; they are read
    // after the joins.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Starting each thread at its own offset spreads the sizes: at i = 0 the four
                // threads ask for 0, 1, 2 and 3, and each goes through all four in turn.
                const int k = (t + i) % 4;
                GLYPHMETRICS gm{};
                if (ScreenFont(Font(heights[k])).Bitmap('Q', gm) != expected[size_t(k)]) {
                    ++mismatches[size_t(t)];
                }
                // One thread empties the cache at i = 0, 10, 20, 30 and 40 while the others may be
                // drawing, so a glyph in use must survive a flush.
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
