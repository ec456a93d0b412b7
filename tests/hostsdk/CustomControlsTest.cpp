// The host's custom control classes, their interfaces, and CenterWindow
// (hostsdk/CustomControls.cpp).
#include "ControlsFixture.h"

#include "host/CustomControls.h"

namespace {

using namespace controlstest;

// Registering under one module handle and asking with another, 0x2000, shows that the classes are
// global to the process. The lowercase "custedit" finds the same class because window class names
// ignore case.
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

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ControlInterfacesTest : public ControlsTest {};

// The windows are valid controls but of the wrong class, so the getters must check the class and
// not just for null.
TEST_F(ControlInterfacesTest, EachClassGivesOnlyItsOwnInterface) {
    EXPECT_EQ(GetISpinner(editWindow), nullptr);
    EXPECT_EQ(GetICustEdit(spinnerWindow), nullptr);
    EXPECT_EQ(GetIColorSwatch(spinnerWindow, 0, "x"), nullptr);
    EXPECT_EQ(GetISpinner(nullptr), nullptr);
    EXPECT_FALSE(TempoSpinnerDrag(editWindow, 1, TRUE));
    EXPECT_FALSE(TempoSetEditText(spinnerWindow, "1"));
    EXPECT_FALSE(TempoPickSwatchColor(editWindow, 0, TRUE));
    ReleaseISpinner(nullptr);
    ReleaseICustEdit(nullptr);
    ReleaseIColorSwatch(nullptr);
}

// The object keeps its value and accepts new ones after DestroyWindow. TearDown releases the
// fixture's pointer later still, so the release here must not end the object's life.
TEST_F(ControlInterfacesTest, AnInterfaceHeldPastItsWindowStillAnswers) {
    spinner->SetValue(42, 0);
    ISpinnerControl* second = GetISpinner(spinnerWindow);
    EXPECT_EQ(second, spinner); // one object a window
    DestroyWindow(spinnerWindow);
    EXPECT_EQ(second->GetIVal(), 42);
    second->SetValue(43, 1); // no window, no parent to tell
    EXPECT_EQ(second->GetIVal(), 43);
    EXPECT_TRUE(notices.empty());
    ReleaseISpinner(second);
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST(CenterWindow, CentresOnTheParentOrTheScreenKeepingTheSize) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "CenterTest";
    RegisterClassA(&wc);
    // Takes a rectangle's edges and turns them into the position and size that CreateWindowExA
    // wants.
    auto make = [](DWORD style, RECT r, HWND parent) {
        return CreateWindowExA(0, "CenterTest", "", style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    };
    struct Case {
        const char* what;
        DWORD parentStyle; // 0: no parent, centred on the 1920 x 1080 screen
        RECT parent;
        DWORD style;
        RECT box;
        POINT expected; // the box's top-left corner on the screen
    };
    // Odd differences are halved downwards: in the first case (801 - 200) / 2 is 300 and (600 -
    // 101) / 2 is 249, so the box goes to 400, 299. Without a parent it goes to 810, 440.
    const Case cases[] = {
        {"on the parent's rectangle",
         WS_POPUP | WS_CAPTION,
         {100, 50, 901, 650},
         WS_POPUP,
         {0, 0, 200, 101},
         {100 + (801 - 200) / 2, 50 + (600 - 101) / 2}},
        {"on the screen without a parent",
         0,
         {},
         WS_POPUP,
         {7, 7, 307, 207},
         {(1920 - 300) / 2, (1080 - 200) / 2}},
        {"a child, in its parent's coordinates",
         WS_POPUP,
         {100, 100, 500, 400},
         WS_CHILD,
         {0, 0, 100, 50},
         {100 + 150, 100 + 125}},
    };
    for (const Case& c : cases) {
        HWND parent = c.parentStyle ? make(c.parentStyle, c.parent, nullptr) : nullptr;
        HWND box = make(c.style, c.box, parent);
        CenterWindow(box, parent);
        RECT r;
        GetWindowRect(box, &r);
        EXPECT_EQ(r.left, c.expected.x) << c.what;
        EXPECT_EQ(r.top, c.expected.y) << c.what;
        EXPECT_EQ(r.right - r.left, c.box.right - c.box.left) << c.what; // the size stays
        EXPECT_EQ(r.bottom - r.top, c.box.bottom - c.box.top) << c.what;
        // The box goes first, since destroying the parent would destroy its child or owned box
        // with it.
        DestroyWindow(box);
        if (parent != nullptr) {
            DestroyWindow(parent);
        }
    }
}

} // namespace
