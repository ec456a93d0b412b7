// DrawStampText through our Win32 subset's test hooks: the ANSI code page
// switched under it, its GDI objects and glyph buffers counted, and its
// allocations failed on purpose.
#include "StampTextDrawing.h"

#include "render/ColorEncoding.h"
#include "win32/GdiTestSupport.h"

#include <tempowin/codepage.h>
#include <tempowin/gdi.h>
#include <tempowin/globalmemory.h>
#include <tempowin/messagebox.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using canvastest::Font;
using canvastest::InkMask;
using canvastest::kBox;
using canvastest::kText;
using canvastest::Mask;
using canvastest::PatternFrame;
using canvastest::ReadPixels;
using canvastest::Stamp;
using gditest::CodePageScope;

namespace {

// Stamp destroys its canvas before returning, so the counts afterwards must equal those taken
// before. The two calls cover drawing with a box and a window handle, and with neither.
TEST(StampCanvasText, GdiObjectsAndGlyphBuffersAreAllReleased) {
    const SIZE_T objects = TempoGdiObjectCount();
    const SIZE_T blocks = TempoGlobalBlockCount();
    Bitmap frame = PatternFrame(60, 30);
    Stamp(frame, 0, 0, "12:34", Font(20), 1, reinterpret_cast<HWND>(uintptr_t(0x4242)));
    Stamp(frame, 0, 0, "12:34", Font(20), 0, NULL);
    EXPECT_EQ(TempoGdiObjectCount(), objects);
    EXPECT_EQ(TempoGlobalBlockCount(), blocks);
}

TEST(StampCanvasText, DoubleByteCharacterIsOneCodeAndOneAdvance) {
    CodePageScope scope(949);
    const LOGFONTA font = Font(-26, "Gulim", HANGEUL_CHARSET);
    HDC dc = GetDC(NULL);
    HFONT f = CreateFontIndirectA(&font);
    HGDIOBJ kept = SelectObject(dc, f);
    MAT2 identity{};
    // MAT2 entries are 16.16 fixed-point numbers, so a whole part of 1 on the diagonal leaves the
    // glyph unscaled.
    identity.eM11.value = 1;
    identity.eM22.value = 1;
    GLYPHMETRICS gm{};
    GetGlyphOutlineA(dc, 0xB0A1, GGO_METRICS, &gm, 0, NULL, &identity);
    // The old font goes back first, because GDI does not delete a font properly while it is
    // selected into a device context.
    SelectObject(dc, kept);
    DeleteObject(f);
    ReleaseDC(NULL, dc);
    // With a zero advance the second call below would draw the A on top of the first glyph, and
    // the comparison would say nothing about advancing.
    ASSERT_GT(gm.gmCellIncX, 0);

    Bitmap together = PatternFrame(90, 34);
    // The literal is split because a hex escape takes as many hex digits as follow: written
    // together, \xA1A would be one escape.
    Stamp(together, 2, 2,
          "\xB0\xA1"
          "A",
          font); // U+AC00, then A
    Bitmap apart = PatternFrame(90, 34);
    {
        // The expected picture is built from two calls, with the A moved right by the measured
        // advance of the single code 0xB0A1. If the two bytes were drawn or advanced separately,
        // the pictures would differ.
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
    // Counts pixels inked only when the lead byte is present. It would stay 0 if that byte were
    // dropped without drawing anything.
    int extra = 0;
    for (size_t i = 0; i < alone.bits.size(); ++i) {
        ASSERT_TRUE(!alone.bits[i] || withLead.bits[i]); // the A is drawn as before
        extra += withLead.bits[i] && !alone.bits[i];
    }
    EXPECT_GT(extra, 20); // and a missing-glyph box after it
}

// Keeps what the last message box was given and how many appeared. The strings are copies, so they
// can be checked after the call that showed the box has returned.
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

// Fails a chosen allocation during a stamp and checks what is reported and what stays drawn. SetUp
// registers the observer and notes the object and block counts; TearDown compares them again, so
// each test also proves that the failure path releases what it had acquired.
class MemoryFailure : public ::testing::Test {
protected:
    void SetUp() override {
        TempoAddMessageBoxObserver(Observe, &observed);
        objects = TempoGdiObjectCount();
        blocks = TempoGlobalBlockCount();
    }
    void TearDown() override {
        // Done here and not in the tests, so that a test that ends early does not leave a failure
        // armed for the next one.
        TempoFailGlobalAlloc(0);
        TempoRemoveMessageBoxObserver(Observe, &observed);
        EXPECT_EQ(TempoGdiObjectCount(), objects) << "a GDI object was left behind";
        EXPECT_EQ(TempoGlobalBlockCount(), blocks) << "a glyph buffer was left behind";
    }
    // Expects exactly one box for the whole text, owned by the window the canvas was created with.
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
    // The first allocation belongs to the first character, so with no background box the frame
    // must come back unchanged.
    TempoFailGlobalAlloc(1);
    Stamp(frame, 1, 1, "42", Font(20), 0, window);
    ExpectTheMessage(window);
    EXPECT_EQ(ReadPixels(frame), before);
}

TEST_F(MemoryFailure, SecondBufferFailingKeepsTheGlyphsAlreadyDrawn) {
    Bitmap failed = PatternFrame(60, 30);
    // Each character takes two buffers: the 4 uses allocations 1 and 2, the 2 uses 3 and 4.
    // Allocation 3 has already succeeded when 4 fails, so it must still be released for TearDown's
    // count to match.
    TempoFailGlobalAlloc(4); // the second character's buffer B
    Stamp(failed, 1, 1, "42", Font(20));
    ExpectTheMessage(NULL);
    // The recorded message has been checked by now, and the comparison stamp below needs no
    // observer.
    TempoRemoveMessageBoxObserver(Observe, &observed);
    Bitmap firstOnly = PatternFrame(60, 30);
    Stamp(firstOnly, 1, 1, "4", Font(20));
    EXPECT_EQ(ReadPixels(failed), ReadPixels(firstOnly));
}

// The box is filled before any glyph buffer is requested, so failing the first allocation loses
// the text but not the background. The pixel tested, (2, 2), lies just inside the box that starts
// at (1, 1).
TEST_F(MemoryFailure, BoxDrawnBeforeTheFailureStays) {
    Bitmap frame = PatternFrame(60, 30);
    TempoFailGlobalAlloc(1);
    Stamp(frame, 1, 1, "42", Font(20), 1);
    ExpectTheMessage(NULL);
    EXPECT_EQ(ReadPixels(frame)[size_t(2) * 60 + 2], ColorToPixel64(Color(kBox)));
}

} // namespace
