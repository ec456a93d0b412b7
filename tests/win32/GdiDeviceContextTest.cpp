// Device contexts and their state (gdi/DeviceContext.cpp, gdi/DcAttributes.cpp).
#include "GdiTestSupport.h"

#include <tempowin/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

using namespace gditest;

// Makes a distinct handle value for each n without creating a window: 1 gives 0x1000, 2 gives
// 0x2000. Zero would give NULL, which asks for the screen instead.
HWND FakeWindow(int n) {
    return reinterpret_cast<HWND>(uintptr_t(0x1000 * n));
}

TEST(GdiDeviceContext, NullWindowGivesTheScreenContextReleasedOnce) {
    const SIZE_T before = TempoGdiObjectCount();
    HDC a = GetDC(NULL);
    HDC b = GetDC(NULL);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(ReleaseDC(NULL, a), 1);
    // A second release of the same handle reports 0 and leaves the other context alone, as the
    // next line shows.
    EXPECT_EQ(ReleaseDC(NULL, a), 0);
    EXPECT_EQ(ReleaseDC(NULL, b), 1);
    EXPECT_EQ(TempoGdiObjectCount(), before);
}

TEST(GdiDeviceContext, WindowContextIsReleasedOnlyWithItsWindow) {
    HDC dc = GetDC(FakeWindow(1));
    ASSERT_NE(dc, nullptr);
    // A release with the wrong window must fail without using up the context, or the last release
    // here could not return 1.
    EXPECT_EQ(ReleaseDC(FakeWindow(2), dc), 0);
    EXPECT_EQ(ReleaseDC(NULL, dc), 0);
    EXPECT_EQ(ReleaseDC(FakeWindow(1), dc), 1);
}

TEST(GdiDeviceContext, NewContextMeasuresWithTheSystemFont) {
    HDC dc = GetDC(NULL);
    TEXTMETRICA tm{};
    EXPECT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    ReleaseDC(NULL, dc);
}

TEST(GdiDeviceContext, AWindowDcWithoutASnapshotDrawsNowhereButSucceeds) {
    HDC dc = GetDC(nullptr);
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)), 1);
    EXPECT_TRUE(TextOutA(dc, 0, 0, "x", 1));
    // The drawing calls above report success, yet there is no pixel to read back.
    EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);
    ReleaseDC(nullptr, dc);
}

TEST(GdiDeviceContext, OriginsMoveOutputAndClippingBoundsIt) {
    MemoryCanvas c(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    // A point maps to itself less the window origin plus the viewport origin: (1, 1) goes to (5,
    // 6) and (3, 4) to (7, 9).
    SetViewportOrgEx(c.dc, 5, 6, nullptr);
    SetWindowOrgEx(c.dc, 1, 1, nullptr);
    RECT r{1, 1, 3, 4};
    FillRect(c.dc, &r, red);
    EXPECT_TRUE(Filled(c, RECT{5, 6, 7, 9}, kRed));

    MemoryCanvas d(20, 20);
    // The state is saved before the clip is narrowed, so RestoreDC brings back the full canvas and
    // the last fill reaches all 20 x 20 = 400 pixels.
    const int saved = SaveDC(d.dc);
    EXPECT_EQ(IntersectClipRect(d.dc, 4, 5, 10, 8), SIMPLEREGION);
    RECT all{0, 0, 20, 20};
    FillRect(d.dc, &all, red);
    EXPECT_TRUE(Filled(d, RECT{4, 5, 10, 8}, kRed));
    RECT box{};
    EXPECT_EQ(GetClipBox(d.dc, &box), SIMPLEREGION);
    const RECT clip{4, 5, 10, 8};
    EXPECT_TRUE(EqualRect(&box, &clip) != FALSE);
    EXPECT_EQ(SetPixel(d.dc, 0, 0, kBlue), CLR_INVALID); // clipped away
    EXPECT_TRUE(RestoreDC(d.dc, saved));
    FillRect(d.dc, &all, red);
    EXPECT_EQ(d.Count(kRed), 400);
    // The brush was only passed to FillRect and never selected, so it can be deleted with nothing
    // to put back.
    DeleteObject(red);
}

} // namespace
