// The host's custom control classes and CenterWindow.
#include <gtest/gtest.h>

#include "host/CustomControls.h"

namespace {

TEST(CustomControls, InitRegistersTheThreeClassesOnceForEveryModule) {
    auto* instance = reinterpret_cast<HINSTANCE>(0x1000);
    InitCustomControls(instance);
    InitCustomControls(instance); // a second load of a plug-in changes nothing
    for (const char* name : {"CustEdit", "SpinnerControl", "ColorSwatch", "custedit"}) {
        WNDCLASSA info{};
        EXPECT_TRUE(GetClassInfoA(reinterpret_cast<HINSTANCE>(0x2000), name, &info)) << name;
        EXPECT_TRUE(info.style & CS_GLOBALCLASS);
    }
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class CenterWindowTest : public testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "CenterTest";
        RegisterClassA(&wc);
    }
    HWND Make(DWORD style, int x, int y, int w, int h, HWND parent = nullptr) {
        HWND hwnd = CreateWindowExA(0, "CenterTest", "", style, x, y, w, h, parent, nullptr,
                                    nullptr, nullptr);
        made.push_back(hwnd);
        return hwnd;
    }
    void TearDown() override {
        for (HWND w : made) {
            DestroyWindow(w);
        }
    }
    std::vector<HWND> made;
};

TEST_F(CenterWindowTest, CentresOnTheParentsRectangle) {
    HWND parent = Make(WS_POPUP | WS_CAPTION, 100, 50, 801, 600);
    HWND box = Make(WS_POPUP, 0, 0, 200, 101, parent);
    CenterWindow(box, parent);
    RECT r;
    GetWindowRect(box, &r);
    EXPECT_EQ(r.left, 100 + (801 - 200) / 2);
    EXPECT_EQ(r.top, 50 + (600 - 101) / 2);
    EXPECT_EQ(r.right - r.left, 200); // the size stays
}

TEST_F(CenterWindowTest, WithoutAParentCentresOnTheScreen) {
    HWND box = Make(WS_POPUP, 7, 7, 300, 200);
    CenterWindow(box, nullptr);
    RECT r;
    GetWindowRect(box, &r);
    EXPECT_EQ(r.left, (1920 - 300) / 2);
    EXPECT_EQ(r.top, (1080 - 200) / 2);
}

TEST_F(CenterWindowTest, AChildIsPlacedInItsParentsCoordinates) {
    HWND top = Make(WS_POPUP, 100, 100, 400, 300);
    HWND child = Make(WS_CHILD, 0, 0, 100, 50, top);
    CenterWindow(child, top);
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 100 + 150);
    EXPECT_EQ(r.top, 100 + 125);
}

} // namespace
