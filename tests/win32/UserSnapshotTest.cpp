// Snapshots of window trees: frames, captions, children at their places,
// clipped to their parents, and the standard controls' states.
#include <gtest/gtest.h>

#include <windows.h>

#include <tempowin/gdi.h>
#include <tempowin/snapshot.h>

namespace {

using tempowin::SnapshotImage;

constexpr uint32_t kRed = 0xFF0000;

// A COLORREF has red in its lowest byte, while the image's pixels have it in the highest. RGB(255,
// 0, 0) is 0x0000FF as a COLORREF and becomes 0xFF0000 here.
uint32_t Hex(COLORREF c) {
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

// Fills the whole client area and leaves the clipping to the system, so red outside the expected
// places means that a child was misplaced or not clipped.
LRESULT CALLBACK RedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &r, red);
        DeleteObject(red);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Each test gets a fresh visible frame window, top, to which it adds children. Destroying top
// destroys them too, so tests need not keep or free the handles.
class UserSnapshotTest : public testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA frame{};
        frame.lpfnWndProc = DefWindowProcA;
        frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        frame.lpszClassName = "PaintTestFrame";
        RegisterClassA(&frame);
        WNDCLASSA red{};
        red.lpfnWndProc = RedProc;
        red.lpszClassName = "PaintTestRed";
        RegisterClassA(&red);
        // 3-pixel modal frame, 18-pixel caption: the client starts at (3, 21).
        top = CreateWindowExA(WS_EX_DLGMODALFRAME, "PaintTestFrame", "Frame",
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 50, 206, 124,
                              nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(top, nullptr);
    }
    void TearDown() override { DestroyWindow(top); }

    // The position counts from the client area of top. In the picture, which includes the frame,
    // it lies 3 further right and 21 further down.
    HWND Child(const char* cls, const char* text, DWORD style, int x, int y, int w, int h) {
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, top,
                               nullptr, nullptr, nullptr);
    }

    // The tree's pictures before and after the control hears one message.
    void BeforeAndAfter(HWND control, UINT msg, WPARAM wParam, SnapshotImage& before,
                        SnapshotImage& after) {
        // An ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
        // as well.
        ASSERT_TRUE(tempowin::SnapshotWindow(top, before));
        SendMessageA(control, msg, wParam, 0);
        ASSERT_TRUE(tempowin::SnapshotWindow(top, after));
    }

    HWND top = nullptr;
};

TEST_F(UserSnapshotTest, ChildrenPaintAtTheirPlacesClippedToTheParent) {
    RECT client;
    GetClientRect(top, &client);
    // The places below are worked out from a client area of 200 x 100: 206 less two 3-pixel
    // frames, and 124 less 21 above and 3 below.
    ASSERT_EQ(client.right, 200);
    ASSERT_EQ(client.bottom, 100);
    Child("PaintTestRed", "", 0, 10, 10, 30, 20);
    Child("PaintTestRed", "", 0, 195, 50, 20, 20); // half outside the client area
    HWND hidden = Child("PaintTestRed", "", 0, 100, 10, 10, 10);
    ShowWindow(hidden, SW_HIDE);

    SnapshotImage image;
    ASSERT_TRUE(tempowin::SnapshotWindow(top, image));
    ASSERT_EQ(image.width, 206);
    ASSERT_EQ(image.height, 124);
    int red = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The first child runs from 3 + 10 = 13 to 43 across and from 21 + 10 = 31 to 51 down.
            const bool inFirst = x >= 13 && x < 43 && y >= 31 && y < 51;
            // The second starts at 3 + 195 = 198 and would reach 218, but the client area ends at
            // 203, so 5 of its 20 columns remain.
            const bool inSecond = x >= 198 && x < 203 && y >= 71 && y < 91;
            // Checked both ways for every pixel: red where a child shows, and nowhere else. The
            // hidden child is in neither range, so it must leave no trace.
            ASSERT_EQ(image.At(x, y) == kRed, inFirst || inSecond) << x << "," << y;
            red += image.At(x, y) == kRed;
        }
    }
    EXPECT_EQ(red, 30 * 20 + 5 * 20);
    EXPECT_EQ(image.At(150, 60), Hex(GetSysColor(COLOR_WINDOW))); // the class brush
    EXPECT_EQ(image.At(0, 0), Hex(GetSysColor(COLOR_3DLIGHT)));   // the raised frame
    EXPECT_EQ(image.At(205, 123), Hex(GetSysColor(COLOR_3DDKSHADOW)));
    EXPECT_EQ(image.At(2, 60), Hex(GetSysColor(COLOR_3DFACE)));
    EXPECT_EQ(image.At(60, 4), Hex(GetSysColor(COLOR_ACTIVECAPTION)));
    EXPECT_EQ(image.At(60, 20), Hex(GetSysColor(COLOR_3DFACE))); // the caption's bottom line
    int captionText = 0;
    int closeCross = 0;
    for (int y = 3; y < 20; ++y) {
        for (int x = 3; x < 100; ++x) {
            // The columns stop well before the close box, so only the title's pixels count.
            captionText += image.At(x, y) == Hex(GetSysColor(COLOR_CAPTIONTEXT));
        }
        // Inside the close box's edges (16 x 14 at 185, 5).
        for (int x = 187; x < 199 && y >= 7 && y < 17; ++x) {
            // The ranges leave out a 2-pixel edge: 185 + 2 to 185 + 16 - 2 across, 5 + 2 to 5 + 14
            // - 2 down.
            closeCross += image.At(x, y) == Hex(GetSysColor(COLOR_BTNTEXT));
        }
    }
    EXPECT_GT(captionText, 20);
    EXPECT_EQ(closeCross, 26); // the cross, 8 x 7
}

TEST_F(UserSnapshotTest, ACheckBoxShowsItsTick) {
    HWND box = Child("Button", "Tick", BS_AUTOCHECKBOX, 20, 20, 80, 16);
    SnapshotImage clear, ticked;
    ASSERT_NO_FATAL_FAILURE(BeforeAndAfter(box, BM_SETCHECK, BST_CHECKED, clear, ticked));
    // The box is 13 x 13, centred on the control's height, inside a 2-pixel edge.
    const int left = 3 + 20;
    // (16 - 13) / 2 is 1 in whole numbers, so the box starts at row 42.
    const int boxTop = 21 + 20 + (16 - 13) / 2;
    int changed = 0;
    for (int y = 0; y < ticked.height; ++y) {
        for (int x = 0; x < ticked.width; ++x) {
            if (clear.At(x, y) != ticked.At(x, y)) {
                ++changed;
                // Comparing the two pictures isolates the tick. It must stay in the 7 x 7 square 3
                // pixels inside the box, columns 26 to 32 and rows 45 to 51, and nothing else may
                // change.
                EXPECT_TRUE(x >= left + 3 && x < left + 10 && y >= boxTop + 3 && y < boxTop + 10)
                    << x << "," << y;
                EXPECT_EQ(ticked.At(x, y), Hex(GetSysColor(COLOR_WINDOWTEXT)));
            }
        }
    }
    EXPECT_EQ(changed, 21);
    EXPECT_EQ(clear.At(left + 5, boxTop + 5), Hex(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(clear.At(left, boxTop), Hex(GetSysColor(COLOR_3DSHADOW)));
}

TEST_F(UserSnapshotTest, APushedButtonLooksPushed) {
    HWND button = Child("Button", "Go", BS_PUSHBUTTON, 20, 20, 60, 20);
    SnapshotImage up, down;
    ASSERT_NO_FATAL_FAILURE(BeforeAndAfter(button, BM_SETSTATE, TRUE, up, down));
    // (23, 41) is the button's top left corner, 3 + 20 and 21 + 20. Pushed, the light edge there
    // gives way to a frame, with the shadow one pixel further in.
    EXPECT_EQ(up.At(23, 41), Hex(GetSysColor(COLOR_3DHILIGHT)));
    EXPECT_EQ(down.At(23, 41), Hex(GetSysColor(COLOR_WINDOWFRAME)));
    EXPECT_EQ(down.At(24, 42), Hex(GetSysColor(COLOR_3DSHADOW)));
}

TEST_F(UserSnapshotTest, SnapshotsOfNothingFail) {
    TempoSnapshot s{};
    EXPECT_FALSE(TempoSnapshotWindow(nullptr, &s));
    // A failed call must leave no pixels for the caller to free.
    EXPECT_EQ(s.pixels, nullptr);
    EXPECT_FALSE(TempoSnapshotWindow(top, nullptr));
    // A window that exists but has no area fails just like a null one.
    HWND empty = CreateWindowExA(0, "PaintTestFrame", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 nullptr, nullptr);
    EXPECT_FALSE(TempoSnapshotWindow(empty, &s));
    DestroyWindow(empty);
}

TEST_F(UserSnapshotTest, SnapshotsLeaveNoObjectsBehind) {
    Child("Button", "Tick", BS_AUTOCHECKBOX, 20, 20, 80, 16);
    Child("Static", "Label", SS_CENTER, 20, 40, 80, 16);
    SnapshotImage warm;
    tempowin::SnapshotWindow(top, warm); // system brushes are made once
    // Counted after the first snapshot, so the brushes it created and kept are not mistaken for a
    // leak.
    const SIZE_T before = TempoGdiObjectCount();
    SnapshotImage image;
    ASSERT_TRUE(tempowin::SnapshotWindow(top, image));
    EXPECT_EQ(TempoGdiObjectCount(), before);
    // Equal pictures show that taking a snapshot does not change what the next one shows.
    EXPECT_EQ(image.rgba, warm.rgba);
}

} // namespace
