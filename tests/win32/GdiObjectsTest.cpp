#include "GdiTestSupport.h"

#include <tempowin/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

using gditest::Font;

namespace {

HWND FakeWindow(int n) {
    return reinterpret_cast<HWND>(uintptr_t(0x1000 * n));
}

TEST(GdiDc, NullWindowGivesTheScreenContextReleasedOnce) {
    const SIZE_T before = TempoGdiObjectCount();
    HDC a = GetDC(NULL);
    HDC b = GetDC(NULL);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(ReleaseDC(NULL, a), 1);
    EXPECT_EQ(ReleaseDC(NULL, a), 0);
    EXPECT_EQ(ReleaseDC(NULL, b), 1);
    EXPECT_EQ(TempoGdiObjectCount(), before);
}

TEST(GdiDc, WindowContextIsReleasedOnlyWithItsWindow) {
    HDC dc = GetDC(FakeWindow(1));
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ReleaseDC(FakeWindow(2), dc), 0);
    EXPECT_EQ(ReleaseDC(NULL, dc), 0);
    EXPECT_EQ(ReleaseDC(FakeWindow(1), dc), 1);
}

TEST(GdiDc, NewContextMeasuresWithTheSystemFont) {
    HDC dc = GetDC(NULL);
    TEXTMETRICA tm{};
    EXPECT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    ReleaseDC(NULL, dc);
}

TEST(GdiObjects, SelectObjectReturnsWhatItReplaces) {
    LOGFONTA lf = Font(20);
    HFONT first = CreateFontIndirectA(&lf);
    HFONT second = CreateFontIndirectA(&lf);
    HDC dc = GetDC(NULL);
    HGDIOBJ original = SelectObject(dc, first);
    EXPECT_EQ(original, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(dc, second), first);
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
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(font)); // the handle has gone
    TEXTMETRICA tm{};
    EXPECT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 30);
    EXPECT_EQ(SelectObject(dc, font), nullptr);
    ReleaseDC(NULL, dc);
    EXPECT_EQ(TempoGdiObjectCount(), before);
}

TEST(GdiObjects, GetObjectGivesTheLogicalFontBack) {
    LOGFONTA lf = Font(-17, "Liberation Mono", ANSI_CHARSET, FW_BOLD);
    lf.lfItalic = 1;
    HFONT font = CreateFontIndirectA(&lf);
    LOGFONTA back{};
    EXPECT_EQ(GetObjectA(font, 0, NULL), int(sizeof(LOGFONTA)));
    EXPECT_EQ(GetObjectA(font, sizeof back, &back), int(sizeof(LOGFONTA)));
    EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0);
    DeleteObject(font);
    EXPECT_EQ(GetObjectA(font, sizeof back, &back), 0);
    EXPECT_EQ(CreateFontIndirectA(NULL), nullptr);
}

TEST(GdiObjects, StockFontsAreSharedAndSurviveDeletion) {
    HGDIOBJ gui = GetStockObject(DEFAULT_GUI_FONT);
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), gui);
    EXPECT_TRUE(DeleteObject(gui));
    HDC dc = GetDC(NULL);
    EXPECT_NE(SelectObject(dc, gui), nullptr);
    ReleaseDC(NULL, dc);
    EXPECT_EQ(GetStockObject(12345), nullptr);
}

} // namespace
