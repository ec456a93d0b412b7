// Fonts, brushes, pens and bitmaps behind their handles (gdi/Objects.cpp).
#include "GdiTestSupport.h"

#include <tempowin/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

using namespace gditest;

TEST(GdiObjects, SelectObjectReturnsWhatItReplaces) {
    LOGFONTA lf = Font(20);
    HFONT first = CreateFontIndirectA(&lf);
    HFONT second = CreateFontIndirectA(&lf);
    HDC dc = GetDC(NULL);
    HGDIOBJ original = SelectObject(dc, first);
    // A new context starts with the system font selected.
    EXPECT_EQ(original, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(dc, second), first);
    // The address of a local is no GDI handle. Both bad calls return null and change nothing,
    // which is why the next valid call still gets second back.
    EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(&lf)), nullptr);
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(&lf), first), nullptr);
    EXPECT_EQ(SelectObject(dc, original), second);
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_TRUE(DeleteObject(second));
    ReleaseDC(NULL, dc);
}

TEST(GdiObjects, DeletedFontStaysUsableWhereItIsSelected) {
    const SIZE_T before = TempoGdiObjectCount();
    const LOGFONTA lf = Font(30);
    HFONT font = CreateFontIndirectA(&lf);
    HDC dc = GetDC(NULL);
    SelectObject(dc, font);
    // Deleting ends the handle at once, but the context keeps the font it has selected, so the
    // metrics below still work.
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(font)); // the handle has gone
    TEXTMETRICA tm{};
    EXPECT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 30);
    EXPECT_EQ(SelectObject(dc, font), nullptr);
    ReleaseDC(NULL, dc);
    // Releasing the context ends the last use of the deleted font, so the count returns to where
    // it began.
    EXPECT_EQ(TempoGdiObjectCount(), before);
}

TEST(GdiObjects, GetObjectGivesTheLogicalFontBack) {
    LOGFONTA lf = Font(-17, "Liberation Mono", ANSI_CHARSET, FW_BOLD);
    lf.lfItalic = 1;
    HFONT font = CreateFontIndirectA(&lf);
    LOGFONTA back{};
    // A null buffer asks only for the size needed.
    EXPECT_EQ(GetObjectA(font, 0, NULL), int(sizeof(LOGFONTA)));
    EXPECT_EQ(GetObjectA(font, sizeof back, &back), int(sizeof(LOGFONTA)));
    // Comparing raw bytes works because Font() zeroes the whole struct, including the rest of the
    // face name after its terminator.
    EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0);
    DeleteObject(font);
    EXPECT_EQ(GetObjectA(font, sizeof back, &back), 0);
    EXPECT_EQ(CreateFontIndirectA(NULL), nullptr);
}

TEST(GdiObjects, StockFontsAreSharedAndSurviveDeletion) {
    HGDIOBJ gui = GetStockObject(DEFAULT_GUI_FONT);
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), gui);
    // Deleting a stock object reports success but has no effect: the same handle can still be
    // selected below.
    EXPECT_TRUE(DeleteObject(gui));
    HDC dc = GetDC(NULL);
    EXPECT_NE(SelectObject(dc, gui), nullptr);
    ReleaseDC(NULL, dc);
    EXPECT_EQ(GetStockObject(12345), nullptr);
}

TEST(GdiObjects, ObjectsAreCountedAndDescribed) {
    const SIZE_T before = TempoGdiObjectCount();
    HBRUSH brush = CreateSolidBrush(kRed);
    HPEN pen = CreatePen(PS_SOLID, 3, kBlue);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 7, 5);
    HDC dc = CreateCompatibleDC(nullptr);
    // The four are the brush, the pen, the bitmap and the memory context, which counts as an
    // object too.
    EXPECT_EQ(TempoGdiObjectCount(), before + 4);
    LOGPEN lp{};
    EXPECT_EQ(GetObjectA(pen, sizeof lp, &lp), int(sizeof lp));
    // LOGPEN holds the width in the x of a POINT.
    EXPECT_EQ(lp.lopnWidth.x, 3);
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(bitmap, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 5);
    EXPECT_EQ(GetObjectType(bitmap), DWORD(OBJ_BITMAP));
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
    EXPECT_EQ(GetPixel(dc, 6, 4), RGB(0, 0, 0)); // a new bitmap starts black
    // The bitmap is 7 x 5, so (6, 4) is its last pixel and x = 7 is already outside.
    EXPECT_EQ(GetPixel(dc, 7, 4), CLR_INVALID);
    // The bitmap is taken out of the context before either is deleted.
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(TempoGdiObjectCount(), before);
}

} // namespace
