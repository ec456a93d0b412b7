// Rectangles painted with brushes and the system colours (user/PaintRect.cpp,
// user/SysColor.cpp).
#include "GdiTestSupport.h"

#include <tempowin/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

using namespace gditest;

TEST(UserPaintRect, FillRectCoversLeftAndTopButNotRightAndBottom) {
    MemoryCanvas c(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{3, 4, 10, 12};
    EXPECT_EQ(FillRect(c.dc, &r, red), 1);
    EXPECT_TRUE(Filled(c, r, kRed));
    // Right and bottom lie before left and top, so nothing may be painted. Black is used because
    // the canvas has none yet and a single stray pixel would count.
    RECT inverted{10, 12, 3, 4};
    FillRect(c.dc, &inverted, GetSysColorBrush(COLOR_WINDOWTEXT));
    EXPECT_EQ(c.Count(RGB(0, 0, 0)), 0);
    DeleteObject(red);
}

TEST(UserPaintRect, SystemColourIndexesPassAsBrushes) {
    MemoryCanvas c(8, 8);
    RECT r{0, 0, 8, 8};
    // The index goes in plus one, since index 0 would otherwise be a null brush handle.
    FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1));
    EXPECT_EQ(c.At(7, 7), GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(GetSysColor(COLOR_3DFACE), RGB(192, 192, 192));
    // Deleting a system brush reports success but must not destroy it, as the next fill shows.
    EXPECT_FALSE(DeleteObject(GetSysColorBrush(COLOR_3DFACE)) == FALSE);
    FillRect(c.dc, &r, GetSysColorBrush(COLOR_3DFACE)); // still usable
    EXPECT_EQ(c.At(0, 0), RGB(192, 192, 192));
}

TEST(UserPaintRect, FrameRectOutlinesInside) {
    MemoryCanvas c(12, 12);
    RECT r{2, 2, 9, 7};
    FrameRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The rectangle is 7 x 5: two rows of 7, and two sides of 3 without the corners, 20 pixels.
    EXPECT_EQ(c.Count(RGB(0, 0, 0)), 2 * 7 + 2 * 3);
    EXPECT_EQ(c.At(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(c.At(8, 6), RGB(0, 0, 0));
    EXPECT_EQ(c.At(3, 3), kWhite);
}

TEST(UserPaintRect, EdgesAndFocusRectangles) {
    MemoryCanvas c(10, 10);
    RECT r{0, 0, 10, 10};
    DrawEdge(c.dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    // BF_ADJUST moves each side in by the edge's two pixels.
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 8);
    EXPECT_EQ(c.At(0, 0), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(c.At(9, 0), GetSysColor(COLOR_3DHILIGHT)); // the far corners go to the light side
    EXPECT_EQ(c.At(1, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(c.At(8, 8), GetSysColor(COLOR_3DLIGHT));

    MemoryCanvas f(10, 10);
    RECT focus{1, 1, 9, 9};
    DrawFocusRect(f.dc, &focus);
    // The 8 x 8 outline has 28 pixels and every other one is inverted.
    EXPECT_EQ(f.Count(RGB(0, 0, 0)), 14);
    DrawFocusRect(f.dc, &focus); // a second call takes it away
    EXPECT_EQ(f.Count(kWhite), 100);
}

} // namespace
