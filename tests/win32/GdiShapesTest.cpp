// Pixels, lines and rectangles (gdi/Shapes.cpp), read back from a DIB section.
#include "GdiTestSupport.h"

#include <tempowin/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

using namespace gditest;

TEST(GdiShapes, LinesLeaveOutTheirEndPoint) {
    MemoryCanvas c(12, 12);
    MoveToEx(c.dc, 2, 5, nullptr);
    LineTo(c.dc, 8, 5);
    EXPECT_TRUE(Filled(c, RECT{2, 5, 8, 6}, RGB(0, 0, 0)));
    LineTo(c.dc, 8, 9); // on from the end point, which is the current position now
    EXPECT_EQ(c.At(8, 5), RGB(0, 0, 0));
    EXPECT_EQ(c.At(8, 8), RGB(0, 0, 0));
    EXPECT_EQ(c.At(8, 9), kWhite);
    POINT at{};
    MoveToEx(c.dc, 0, 0, &at);
    EXPECT_EQ(at.x, 8);
    EXPECT_EQ(at.y, 9);
}

TEST(GdiShapes, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    MemoryCanvas d(12, 12);
    HBRUSH red = CreateSolidBrush(kRed);
    HPEN blue = CreatePen(PS_SOLID, 1, kBlue);
    SelectObject(d.dc, red);
    SelectObject(d.dc, blue);
    Rectangle(d.dc, 1, 1, 6, 5);
    EXPECT_EQ(d.Count(kBlue), 2 * 5 + 2 * 2);
    EXPECT_TRUE(d.At(2, 2) == kRed && d.At(4, 3) == kRed);
    EXPECT_EQ(d.Count(kRed), 3 * 2);
    SelectObject(d.dc, GetStockObject(NULL_PEN));
    PatBlt(d.dc, 0, 0, 12, 12, WHITENESS);
    Rectangle(d.dc, 1, 1, 6, 5); // a null pen fills one pixel less each way
    EXPECT_TRUE(Filled(d, RECT{1, 1, 5, 4}, kRed));
    SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(d.dc, GetStockObject(BLACK_PEN));
    DeleteObject(red);
    DeleteObject(blue);
}

} // namespace
