// DrawStampText on Liberation Sans ("Arial"), pixel for pixel.
#include "StampCanvasTestSupport.h"

#include "render/ColorEncoding.h"
#include "render/StampCanvas.h"

#include <tempowin/codepage.h>
#include <tempowin/gdi.h>
#include <tempowin/globalmemory.h>
#include <tempowin/messagebox.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using canvastest::Font;
using canvastest::Mask;
using canvastest::Pattern;
using canvastest::PatternFrame;
using canvastest::ReadPixels;

namespace {

const Color kText(1.0f, 0.5f, 0.25f);
const PackedRGB kBox = 0x204060;

// What a frame looks like after a stamp: which pixels hold `ink`; every other
// pixel must be the pattern it started with.
Mask InkMask(const Bitmap& frame, BMM_Color_64 ink, int ox = 0, int oy = 0) {
    const std::vector<BMM_Color_64> pixels = ReadPixels(frame);
    Mask m;
    m.width = frame.Width();
    m.height = frame.Height();
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            const BMM_Color_64 p = pixels[size_t(y) * m.width + x];
            const bool inked = p == ink;
            if (!inked) {
                EXPECT_EQ(p, Pattern(x + ox, y + oy)) << "pixel " << x << "," << y;
            }
            m.bits.push_back(inked);
        }
    }
    return m;
}

// One render call's worth of canvas work, as the driver makes it.
void Stamp(Bitmap& frame, int x, int y, const char* text, const LOGFONTA& font,
           int drawBackground = 0, HWND window = NULL) {
    StampCanvas canvas(window, &frame);
    canvas.SetDrawColor(kText);
    canvas.SetFont(font);
    canvas.DrawStampText(x, y, CStr(text), drawBackground, kBox);
    canvas.WriteBack();
}

// The text's extent in the font, as GDI measures it for the canvas.
SIZE ExtentOf(const char* text, const LOGFONTA& font) {
    HDC dc = GetDC(NULL);
    HFONT f = CreateFontIndirectA(&font);
    HGDIOBJ kept = SelectObject(dc, f);
    SIZE extent{};
    GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &extent);
    SelectObject(dc, kept);
    DeleteObject(f);
    ReleaseDC(NULL, dc);
    return extent;
}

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

TEST(StampCanvasText, GdiObjectsAndGlyphBuffersAreAllReleased) {
    const SIZE_T objects = TempoGdiObjectCount();
    const SIZE_T blocks = TempoGlobalBlockCount();
    Bitmap frame = PatternFrame(60, 30);
    Stamp(frame, 0, 0, "12:34", Font(20), 1, reinterpret_cast<HWND>(uintptr_t(0x4242)));
    Stamp(frame, 0, 0, "12:34", Font(20), 0, NULL);
    EXPECT_EQ(TempoGdiObjectCount(), objects);
    EXPECT_EQ(TempoGlobalBlockCount(), blocks);
}

class CodePageScope {
public:
    explicit CodePageScope(UINT page) { TempoSetACP(page); }
    ~CodePageScope() { TempoSetACP(1252); }
    CodePageScope(const CodePageScope&) = delete;
    CodePageScope& operator=(const CodePageScope&) = delete;
};

TEST(StampCanvasText, DoubleByteCharacterIsOneCodeAndOneAdvance) {
    CodePageScope scope(949);
    const LOGFONTA font = Font(-26, "Gulim", HANGEUL_CHARSET);
    HDC dc = GetDC(NULL);
    HFONT f = CreateFontIndirectA(&font);
    HGDIOBJ kept = SelectObject(dc, f);
    MAT2 identity{};
    identity.eM11.value = 1;
    identity.eM22.value = 1;
    GLYPHMETRICS gm{};
    GetGlyphOutlineA(dc, 0xB0A1, GGO_METRICS, &gm, 0, NULL, &identity);
    SelectObject(dc, kept);
    DeleteObject(f);
    ReleaseDC(NULL, dc);
    ASSERT_GT(gm.gmCellIncX, 0);

    Bitmap together = PatternFrame(90, 34);
    Stamp(together, 2, 2,
          "\xB0\xA1"
          "A",
          font); // U+AC00, then A
    Bitmap apart = PatternFrame(90, 34);
    {
        StampCanvas canvas(NULL, &apart);
        canvas.SetDrawColor(kText);
        canvas.SetFont(font);
        canvas.DrawStampText(2, 2, CStr("\xB0\xA1"), 0, 0);
        canvas.DrawStampText(2 + gm.gmCellIncX, 2, CStr("A"), 0, 0);
        canvas.WriteBack();
    }
    EXPECT_EQ(ReadPixels(together), ReadPixels(apart));
    TempoSetACP(1252); // the same bytes as two single-byte characters
    Bitmap western = PatternFrame(90, 34);
    Stamp(western, 2, 2,
          "\xB0\xA1"
          "A",
          font);
    EXPECT_NE(ReadPixels(western), ReadPixels(together));
}

TEST(StampCanvasText, LeadByteAtTheEndTakesTheTerminatorAndEndsTheText) {
    CodePageScope scope(949);
    const LOGFONTA font = Font(-26, "Gulim", HANGEUL_CHARSET);
    Bitmap lone = PatternFrame(80, 34);
    Stamp(lone, 2, 2, "A\xB0", font); // code 0xB000 is no character: the missing glyph
    Bitmap plain = PatternFrame(80, 34);
    Stamp(plain, 2, 2, "A", font);
    const Mask withLead = InkMask(lone, ColorToPixel64(kText));
    const Mask alone = InkMask(plain, ColorToPixel64(kText));
    int extra = 0;
    for (size_t i = 0; i < alone.bits.size(); ++i) {
        ASSERT_TRUE(!alone.bits[i] || withLead.bits[i]); // the A is drawn as before
        extra += withLead.bits[i] && !alone.bits[i];
    }
    EXPECT_GT(extra, 20); // and a missing-glyph box after it
}

struct Observed {
    int boxes = 0;
    HWND owner = NULL;
    std::string text, caption;
    UINT type = 0;
};

int Observe(void* context, HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    auto* o = static_cast<Observed*>(context);
    ++o->boxes;
    o->owner = owner;
    o->text = text;
    o->caption = caption;
    o->type = type;
    return 0;
}

class MemoryFailure : public ::testing::Test {
protected:
    void SetUp() override {
        TempoAddMessageBoxObserver(Observe, &observed);
        objects = TempoGdiObjectCount();
        blocks = TempoGlobalBlockCount();
    }
    void TearDown() override {
        TempoFailGlobalAlloc(0);
        TempoRemoveMessageBoxObserver(Observe, &observed);
        EXPECT_EQ(TempoGdiObjectCount(), objects) << "a GDI object was left behind";
        EXPECT_EQ(TempoGlobalBlockCount(), blocks) << "a glyph buffer was left behind";
    }
    void ExpectTheMessage(HWND owner) {
        EXPECT_EQ(observed.boxes, 1);
        EXPECT_EQ(observed.text, "Unable to allocate memory.");
        EXPECT_EQ(observed.caption, "Memory Error");
        EXPECT_EQ(observed.type, UINT(MB_OK | MB_ICONERROR));
        EXPECT_EQ(observed.owner, owner);
    }
    Observed observed;
    SIZE_T objects = 0, blocks = 0;
};

TEST_F(MemoryFailure, FirstBufferFailingStopsBeforeAnyGlyph) {
    HWND window = reinterpret_cast<HWND>(uintptr_t(0x7070));
    Bitmap frame = PatternFrame(60, 30);
    const std::vector<BMM_Color_64> before = ReadPixels(frame);
    TempoFailGlobalAlloc(1);
    Stamp(frame, 1, 1, "42", Font(20), 0, window);
    ExpectTheMessage(window);
    EXPECT_EQ(ReadPixels(frame), before);
}

TEST_F(MemoryFailure, SecondBufferFailingKeepsTheGlyphsAlreadyDrawn) {
    Bitmap failed = PatternFrame(60, 30);
    TempoFailGlobalAlloc(4); // the second character's buffer B
    Stamp(failed, 1, 1, "42", Font(20));
    ExpectTheMessage(NULL);
    TempoRemoveMessageBoxObserver(Observe, &observed);
    Bitmap firstOnly = PatternFrame(60, 30);
    Stamp(firstOnly, 1, 1, "4", Font(20));
    EXPECT_EQ(ReadPixels(failed), ReadPixels(firstOnly));
}

TEST_F(MemoryFailure, BoxDrawnBeforeTheFailureStays) {
    Bitmap frame = PatternFrame(60, 30);
    TempoFailGlobalAlloc(1);
    Stamp(frame, 1, 1, "42", Font(20), 1);
    ExpectTheMessage(NULL);
    EXPECT_EQ(ReadPixels(frame)[size_t(2) * 60 + 2], ColorToPixel64(Color(kBox)));
}

} // namespace
