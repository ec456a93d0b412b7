// DrawTextA (user/DrawText.cpp): laid out, aligned, wrapped and measured.
#include "GdiTestSupport.h"

#include <tempowin/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

using namespace gditest;

TEST(UserDrawText, DrawTextCentresWrapsAndMeasures) {
    HFONT font = MakeFont(-12);
    MemoryCanvas c(80, 40);
    MemoryCanvas expected(80, 40);
    for (MemoryCanvas* k : {&c, &expected}) {
        SelectObject(k->dc, font);
        SetBkMode(k->dc, TRANSPARENT);
    }
    RECT r{10, 5, 70, 35};
    const int height = DrawTextA(c.dc, "OK", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SIZE extent{};
    GetTextExtentPoint32A(c.dc, "OK", 2, &extent);
    // The expected picture is drawn with TextOutA at a place worked out from the measured extent,
    // so the centring is checked without using DrawTextA twice.
    TextOutA(expected.dc, (10 + 70 - extent.cx) / 2, (5 + 35 - extent.cy) / 2, "OK", 2);
    EXPECT_TRUE(c.SameAs(expected));
    // With DT_VCENTER the result runs from the rectangle's top to the text's bottom. For text 16
    // high that is 12 + 16 - 5 = 23, not 16.
    EXPECT_EQ(height, (5 + 35 - extent.cy) / 2 + extent.cy - 5);

    // One pixel is too narrow for any word, so each word gets its own line, unbroken, and the
    // measured width grows to the widest.
    RECT narrow{0, 0, 1, 0};
    const int lines = DrawTextA(c.dc, "one two three", -1, &narrow, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(lines, 3 * extent.cy);
    EXPECT_EQ(narrow.bottom, 3 * extent.cy);
    SIZE three{};
    GetTextExtentPoint32A(c.dc, "three", 5, &three);
    EXPECT_EQ(narrow.right, three.cx);

    RECT wide{0, 0, 500, 0};
    DrawTextA(c.dc, "&OK", -1, &wide, DT_SINGLELINE | DT_CALCRECT); // the marker takes no room
    EXPECT_EQ(wide.right, extent.cx);

    MemoryCanvas clipped(80, 40);
    SelectObject(clipped.dc, font);
    RECT box{0, 0, 6, 6};
    DrawTextA(clipped.dc, "WWWW", -1, &box, DT_LEFT);
    EXPECT_LE(clipped.Ink().right, 6);
    EXPECT_LE(clipped.Ink().bottom, 6);
    for (MemoryCanvas* k : {&c, &expected, &clipped}) {
        // A font must not be deleted while a device context still has it selected.
        SelectObject(k->dc, GetStockObject(SYSTEM_FONT));
    }
    DeleteObject(font);
}

} // namespace
