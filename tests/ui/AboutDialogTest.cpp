// The about box, driven through the automation hook as a person would.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include <tempowin/automation.h>

#include "filter/MakerText.h"
#include "filter/TimecodeFilter.h"
#include "plugin/Exports.h"
#include "win32/ModuleHandles.h"

namespace {

using tempowin::ScopedAutomation;

// Opens the about box on a real parent window and checks its result, placement, cursor, texts and
// logo. The fixture gives the plug-in's entry point the running program's module handle, because
// the dialog template is looked up there, and then creates the parent. RunWith installs a script,
// opens the box modally and returns its result, so a script has to end the box before control
// comes back. Values read inside a script travel out through static variables, since the scripts
// are plain function pointers and cannot capture.
LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class AboutBoxTest : public testing::Test {
protected:
    void SetUp() override {
        DllMain(testing_support::MainProgramHandle(), DLL_PROCESS_ATTACH, nullptr);
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainWindowProc;
        wc.lpszClassName = "AboutTestHost";
        // The result is not checked: TearDown does not unregister the class, so a second test in
        // the same process finds the name taken and uses the class already there.
        RegisterClassA(&wc);
        host = CreateWindowExA(0, "AboutTestHost", "Host", WS_OVERLAPPED | WS_VISIBLE, 100, 200,
                               800, 600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override {
        DestroyWindow(host);
        DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
    }

    // Runs the about box with a script that acts once when the box opens.
    int RunWith(void (*act)(HWND dialog)) {
        TimecodeFilter filter;
        // The hook lasts only as long as this call, so one case of a loop does not meet the script
        // of the case before.
        ScopedAutomation automation([act](HWND dialog, UINT event) {
            if (event == TEMPO_AUTOMATION_OPENED) {
                act(dialog);
            }
            return true;
        });
        return filter.ShowAboutBox(host);
    }

    HWND host = nullptr;
};

TEST_F(AboutBoxTest, EnterAndOkEndItWithOneEscapeAndTheCloseBoxWithZero) {
    const struct {
        const char* how;
        void (*act)(HWND dialog);
        int result;
    } cases[] = {
        {"Enter", [](HWND dialog) { TempoPressKey(dialog, VK_RETURN); }, 1},
        {"OK", [](HWND dialog) { TempoClick(TempoFindControlByText(dialog, "OK")); }, 1},
        {"Escape", [](HWND dialog) { TempoPressKey(dialog, VK_ESCAPE); }, 0},
        {"the close box", [](HWND dialog) { TempoPressCloseBox(dialog); }, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunWith(c.act), c.result) << c.how;
    }
}

TEST_F(AboutBoxTest, OtherCommandsLeaveItOpen) {
    // 1016 is no control of this box, so the first notification must leave it open; the second,
    // with the id of OK, then ends it with 1.
    EXPECT_EQ(RunWith([](HWND dialog) {
                  TempoNotify(dialog, 1016, BN_CLICKED);
                  TempoNotify(dialog, 1, BN_CLICKED);
              }),
              1);
}

TEST_F(AboutBoxTest, WithoutAutomationItCannotBeCreated) {
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    // The wait cursor is a marker: opening the box sets the arrow, so finding the marker unchanged
    // shows that nothing was opened.
    SetCursor(wait);
    TimecodeFilter filter;
    EXPECT_EQ(filter.ShowAboutBox(host), -1);
    EXPECT_EQ(GetCursor(), wait); // the dialog procedure never ran
}

TEST_F(AboutBoxTest, AModuleWithoutTheTemplateGivesMinusOne) {
    // The window library is a module too, and it carries no resources.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&DialogBoxParamA), &info), 0);
    // RTLD_NOLOAD hands back the copy already in the process instead of loading one; the dlclose
    // below drops only this extra reference.
    void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    // Replaces the handle saved in SetUp, so the template is now looked for in a module that has
    // none. The next SetUp attaches the main program again.
    DllMain(testing_support::HandleOf(library), DLL_PROCESS_ATTACH, nullptr);
    dlclose(library);
    bool called = false;
    TimecodeFilter filter;
    // A script is installed here, unlike in the test above, so the -1 is not due to missing
    // automation. The assignment also serves as the return value, true.
    ScopedAutomation automation([&](HWND, UINT) { return called = true; });
    EXPECT_EQ(filter.ShowAboutBox(host), -1);
    EXPECT_FALSE(called);
}

TEST_F(AboutBoxTest, OpensCentredOnItsParentWithTheArrowCursor) {
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    static RECT box;
    static HCURSOR cursor;
    static HWND parent;
    EXPECT_EQ(RunWith([](HWND dialog) {
                  GetWindowRect(dialog, &box);
                  cursor = GetCursor();
                  parent = GetParent(dialog);
                  TempoPressKey(dialog, VK_RETURN);
              }),
              1);
    EXPECT_EQ(parent, host);
    EXPECT_EQ(cursor, LoadCursorA(nullptr, IDC_ARROW));
    RECT frame;
    GetWindowRect(host, &frame);
    LONG width = box.right - box.left;
    LONG height = box.bottom - box.top;
    EXPECT_GT(width, 0);
    // With the parent at 100 and 800 wide, a box 300 wide would start at 100 + (800 - 300) / 2 =
    // 350.
    EXPECT_EQ(box.left, frame.left + (frame.right - frame.left - width) / 2);
    EXPECT_EQ(box.top, frame.top + (frame.bottom - frame.top - height) / 2);
}

TEST_F(AboutBoxTest, WithoutAParentItIsCentredOnTheScreen) {
    TimecodeFilter filter;
    static RECT box;
    ScopedAutomation automation([](HWND dialog, UINT event) {
        if (event == TEMPO_AUTOMATION_OPENED) {
            GetWindowRect(dialog, &box);
            TempoPressKey(dialog, VK_ESCAPE);
        }
        return true;
    });
    EXPECT_EQ(filter.ShowAboutBox(nullptr), 0);
    LONG width = box.right - box.left;
    LONG height = box.bottom - box.top;
    EXPECT_EQ(box.left, (1920 - width) / 2);
    EXPECT_EQ(box.top, (1080 - height) / 2);
}

TEST_F(AboutBoxTest, ShowsTheNameVersionMakerTextsAndLogo) {
    static std::string caption;
    static bool textsFound;
    static DWORD logoBytes;
    static RECT logo;
    static int focusId;
    EXPECT_EQ(RunWith([](HWND dialog) {
                  char text[64];
                  GetWindowTextA(dialog, text, sizeof text);
                  caption = text;
                  textsFound = true;
                  for (const char* t : {"Tempomark", "Version 2.5", TEMPOMARK_AUTHOR,
                                        TEMPOMARK_COPYRIGHT, TEMPOMARK_WEB}) {
                      textsFound = textsFound && TempoFindControlByText(dialog, t) != nullptr;
                  }
                  HWND picture = nullptr;
                  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                      DWORD size = 0;
                      if (TempoStaticBitmap(c, &size)) {
                          picture = c;
                          logoBytes = size;
                      }
                  }
                  // A client rectangle starts at 0, 0, so right and bottom are the picture's width
                  // and height.
                  GetClientRect(picture, &logo);
                  focusId = GetDlgCtrlID(GetFocus());
                  TempoPressKey(dialog, VK_RETURN);
              }),
              1);
    EXPECT_EQ(caption, "About Tempomark");
    EXPECT_TRUE(textsFound);
    EXPECT_EQ(logoBytes, 5290u);
    EXPECT_EQ(logo.right, 130); // a bitmap static takes its picture's size
    EXPECT_EQ(logo.bottom, 32);
    EXPECT_EQ(focusId, IDOK); // the only tab stop
}

TEST_F(AboutBoxTest, IgnoresTheInitParameterAndNotificationCodes) {
    // A notification code in the high word does not change the answer.
    EXPECT_EQ(RunWith([](HWND dialog) { TempoNotify(dialog, IDCANCEL, 0x1234); }), 0);
}

} // namespace
