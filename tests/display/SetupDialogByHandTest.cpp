// The setup dialog on a real (virtual) screen, driven by real mouse and
// keyboard input: the dialog runs in this process, on the private X server,
// and a person clicks, drags and types at it through xdotool.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <tempohost/BitmapManager.h>
#include <tempohost/CustomControls.h>
#include <tempohost/Interface.h>
#include <tempowin/display.h>

#include "display/Person.h"
#include "display/XServer.h"
#include "filter/TimecodeFilter.h"
#include "host/Control.h"
#include "host/ControlInterfaces.h"
#include "host/TrackViewNode.h"
#include "plugin/Exports.h"
#include "render/ColorEncoding.h"
#include "support/HostState.h"
#include "ui/resource.h"
#include "win32/ModuleHandles.h"

namespace {

using xtest::Person;

// Runs the filter's setup dialog in its modal loop while a scripted person works it, then checks
// the filter's record and tracks. The fixture brings up the private server, the display
// connection, a host window and a filter, in that order, and TearDown undoes them from the other
// end. A test first queues steps on a Person and then calls Run, which blocks in ShowControl; the
// person's timer fires inside that loop, so steps and dialog share one thread and need no locks.
// The lambdas refer to the test's own locals, which carry handles and earlier values from one step
// to later ones.
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class ByHand : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.Start()) << "Xvfb could not be started";
        // Must come before TempoOpenDisplay, so that the connection goes to the private server;
        // the final 1 replaces a DISPLAY that is already set, such as the desktop's own.
        setenv("DISPLAY", x.Name().c_str(), 1);
        char why[256] = {};
        ASSERT_TRUE(TempoOpenDisplay(why, sizeof why)) << why;
        // The plug-in's entry point, as the loader calls it: the module
        // handle, and the custom controls registered.
        DllMain(testing_support::MainProgramHandle(), DLL_PROCESS_ATTACH, nullptr);
        WNDCLASSA wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = "ByHandHost";
        RegisterClassA(&wc);
        // As large as the screen but created without WS_VISIBLE, so it serves as owner and
        // application window without covering anything.
        host = CreateWindowExA(0, "ByHandHost", "Host", WS_POPUP, 0, 0, xtest::kScreenWidth,
                               xtest::kScreenHeight, nullptr, nullptr, nullptr, nullptr);
        theHostManager.SetAppWnd(host);
        testsupport::ResetHostState();
        filter = std::make_unique<TimecodeFilter>();
    }
    // GoogleTest calls this even after a fatal failure in SetUp, so the filter and the host window
    // may still be null here.
    void TearDown() override {
        // The filter goes first, while the host state, the windows and the display it was made
        // with still exist.
        filter.reset();
        testsupport::ResetHostState();
        theHostManager.SetAppWnd(nullptr);
        DestroyWindow(host);
        DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
        TempoCloseDisplay();
        x.Stop();
    }

    // Opens the dialog with the person at it; the dialog's result.
    int Run(Person& person) {
        // The timer has to be running before ShowControl, which does not return until the dialog
        // closes; the dialog's own message loop is what delivers the ticks.
        person.Start();
        const int result = filter->ShowControl(host);
        person.Stop();
        // Both checks are needed. A step that times out sets the step index to the end, so
        // Finished() is true then and only Stuck() tells of it; a dialog that closes early leaves
        // Stuck() empty but steps undone.
        EXPECT_EQ(person.Stuck(), "");
        EXPECT_TRUE(person.Finished());
        return result;
    }
    // Asked anew on every use, because the dialog does not exist yet when a test builds its steps.
    HWND Dialog() const { return filter->DlgHandle(); }
    HWND Item(int id) const { return GetDlgItem(Dialog(), id); }
    POINT At(int id) const { return Person::Centre(Item(id)); }
    // The dialog (or any window of that title) is on the screen, ready for input.
    Person::Ready Shown(const std::string& title) const {
        // Asks the X server and not the window library, so a step waits until the window is really
        // there. The title is captured by value, as the predicate outlives this call.
        return [this, title] { return x.WindowNamed(title, 0) != 0; };
    }
    double SpinnerValue(int id) const {
        SpinnerState s{};
        GetSpinnerState(Item(id), &s);
        return s.value;
    }
    // Reads the track's value at time 0, not the spinner or the record, which shows what a drag
    // has written while the dialog is still open.
    LONG TrackX() const {
        LONG v = 0;
        Interval valid = FOREVER();
        filter->Node()->GetController(kTrackX)->GetValue(0, &v, valid);
        return v;
    }

    xtest::XServer x;
    HWND host = nullptr;
    std::unique_ptr<TimecodeFilter> filter;
};

TEST_F(ByHand, ClicksTypingTabAndShiftTabEditTheFields) {
    Person p(x);
    // Nothing in the chain runs here: conditions and actions are stored and called from the timer
    // during Run. That is why At() stands inside the lambdas, where the dialog's controls exist.
    p.Then(Shown("Tempomark Control"), [&] { p.DoubleClick(At(IDC_HOURS_EDIT)); })
        .Then([&] { return GetFocus() == Item(IDC_HOURS_EDIT); },
              [&] {
                  // The double click has selected the old number, so the typed digits replace it;
                  // Return confirms them, which the next step sees in the spinner's value.
                  p.Type("12");
                  p.Key("Return");
              })
        .Then([&] { return SpinnerValue(IDC_HOURS_SPIN) == 12; },
              [&] {
                  // Tab goes on to the minutes and shift+Tab comes back to the hours, without a
                  // Return in between, so leaving the field is the only thing that can confirm the
                  // 34.
                  p.Key("Tab");
                  p.Type("34");
                  p.Key("shift+Tab");
              })
        .Then([&] { return GetFocus() == Item(IDC_HOURS_EDIT); }, [&] { p.Click(At(IDOK)); });
    EXPECT_EQ(Run(p), 1);
    EXPECT_EQ(filter->config.startHours, 12);
    EXPECT_EQ(filter->config.startMinutes, 34); // leaving the field confirmed it
}

TEST_F(ByHand, ASpinnerDragCancelledWithTheRightButtonRestoresTheTrack) {
    LONG before = 0;
    Person p(x);
    p.Then(Shown("Tempomark Control"),
           [&] {
               before = TrackX();
               // Screen y grows downwards, so -25 drags up and raises the value by one a pixel:
               // from 10, say, to 35. The left button stays down for the next step.
               p.PressAndMove(At(IDC_X_SPIN), 0, -25);
           })
        .Then([&] { return TrackX() == before + 25; }, [&] { p.Click(At(IDC_X_SPIN), 3); })
        .Then([&] { return SpinnerValue(IDC_X_SPIN) == before; },
              [&] {
                  // The left button is still held from the drag, even though the right click has
                  // ended it, and must be let go before OK can be clicked.
                  p.Release();
                  p.Click(At(IDOK));
              });
    EXPECT_EQ(Run(p), 1);
    EXPECT_EQ(TrackX(), before);
    EXPECT_EQ(filter->config.posX, before);
}

TEST_F(ByHand, ASpinnerStepsOnAClickTenWithCtrlAndRepeatsWhileHeld) {
    float start = 0;
    Person p(x);
    RECT spin{};
    // Two pixels below the spinner's top edge, which is within its upper arrow; the centre would
    // lie between the two arrows.
    const auto upArrow = [&] {
        GetWindowRect(Item(IDC_SIZE_SPIN), &spin);
        return POINT{(spin.left + spin.right) / 2, spin.top + 2};
    };
    p.Then(Shown("Tempomark Control"),
           [&] {
               // Kept as a float, and the waits below round both sides to float, so that 0.1,
               // which has no exact binary form, still compares equal. From 24 the waits expect
               // 24.1 and then 25.1.
               start = float(SpinnerValue(IDC_SIZE_SPIN));
               p.Click(upArrow());
           })
        .Then([&] { return float(SpinnerValue(IDC_SIZE_SPIN)) == float(start + 0.1); },
              [&] {
                  p.KeyDown("ctrl");
                  p.Click(upArrow());
                  // The server remembers a key that is down, so Ctrl is let go within the same
                  // step; otherwise the plain press that follows would count as a Ctrl press.
                  p.KeyUp("ctrl");
              })
        .Then([&] { return float(SpinnerValue(IDC_SIZE_SPIN)) == float(start + 0.1 + 1.0); },
              [&] { p.Press(upArrow()); })
        // Held still, it goes on stepping until let go.
        .Then([&] { return SpinnerValue(IDC_SIZE_SPIN) >= start + 1.1 + 0.25; },
              [&] { p.Release(); })
        .Then([&] { return !GetCapture(); }, [&] { p.Click(At(IDOK)); });
    EXPECT_EQ(Run(p), 1);
    // The held press was let go only at 1.35 or more above the start. A single step would reach
    // just 1.2, so passing 1.3 proves that it repeated.
    EXPECT_GT(filter->config.fontSize, start + 1.3f);
}

TEST_F(ByHand, BoxesTickByClickAndSpaceAndTheDialogMovesByItsCaptionAndClosesByItsBox) {
    RECT before{};
    unsigned long window = 0;
    UINT box = 0, value = 0;
    const auto state = [&](int id) { return IsDlgButtonChecked(Dialog(), id); };
    Person p(x);
    p.Then(Shown("Tempomark Control"),
           [&] {
               // The starting states are noted, not assumed, and the later waits look for a change
               // from them.
               box = state(IDC_USE_BACKGROUND);
               value = state(IDC_SHOW_VALUE);
               p.Click(At(IDC_USE_BACKGROUND));
           })
        .Then([&] { return state(IDC_USE_BACKGROUND) != box; },
              [&] {
                  p.Key("space"); // the clicked box has the focus
              })
        .Then([&] { return state(IDC_USE_BACKGROUND) == box; },
              [&] { p.Click(At(IDC_SHOW_VALUE)); })
        .Then([&] { return state(IDC_SHOW_VALUE) != value; },
              [&] {
                  GetWindowRect(Dialog(), &before);
                  window = x.WindowNamed("Tempomark Control", 0);
                  // The press lands 40 pixels in and 10 down from the window's corner, clear of
                  // the close box at the other end.
                  p.PressAndMove(POINT{before.left + 40, before.top + 10}, 60, 40); // the caption
                  p.Release();
              })
        .Then(
            [&] {
                RECT now;
                GetWindowRect(Dialog(), &now);
                int nx = 0, ny = 0;
                // The window library and the X server must agree on the new place, since the next
                // click is aimed with the library's coordinates but delivered by the server.
                return now.left == before.left + 60 && now.top == before.top + 40 &&
                       x.Origin(window, nx, ny) && nx == now.left && ny == now.top;
            },
            [&] {
                RECT now;
                GetWindowRect(Dialog(), &now);
                // With a right edge at 500 and a frame of 3, the click falls at x 487 and 12
                // pixels below the top.
                const int frame = GetSystemMetrics(SM_CXFIXEDFRAME);
                // The close box sits at the caption's right end.
                p.Click(POINT{now.right - frame - 10, now.top + frame + 9});
            });
    // Copied before the dialog opens, to compare with after Cancel.
    const TimecodeConfig opened = filter->config;
    EXPECT_EQ(Run(p), 0); // the close box is Cancel: the record is as it was
    EXPECT_EQ(filter->config.useBackground, opened.useBackground);
    // The telling check: the background box was ticked back by the space key, but this one was
    // still changed when the dialog closed.
    EXPECT_EQ(filter->config.showValue, opened.showValue);
}

// Clicks the item of a list with this text, scrolling to it with the wheel.
void ClickItem(const Person& p, HWND list, const char* text) {
    const LRESULT i =
        SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text));
    // A failure leaves only this function, not the test; the person's next step then waits until
    // its patience runs out.
    ASSERT_NE(i, LB_ERR) << text;
    RECT r;
    SendMessageA(list, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    RECT client;
    GetClientRect(list, &client);
    if (r.bottom > client.bottom) {
        return; // not in view yet: the caller scrolls first
    }
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // The list gives item rectangles in its client coordinates, while the pointer is moved in
    // screen coordinates.
    ClientToScreen(list, &centre);
    p.Click(centre);
}

// True only when the whole row is visible. The rectangles start at zero because a text that is not
// found gives no rectangle; the LB_ERR test then makes the answer false.
bool InView(HWND list, const char* text) {
    const LRESULT i =
        SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text));
    RECT r{}, client{};
    SendMessageA(list, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    GetClientRect(list, &client);
    return i != LB_ERR && r.top >= 0 && r.bottom <= client.bottom;
}

// With nothing selected the buffer stays empty, so a waiting step simply goes on waiting.
// LB_GETTEXT is told no buffer size: entries must be shorter than 64 characters.
std::string Current(HWND list) {
    char text[64] = {};
    SendMessageA(list, LB_GETTEXT, WPARAM(SendMessageA(list, LB_GETCURSEL, 0, 0)),
                 reinterpret_cast<LPARAM>(text));
    return text;
}

TEST_F(ByHand, TheFontDialogChoosesWhatWasClicked) {
    HWND font = nullptr;
    // The steps use 1136 for the family, 1137 for the style, 1138 for the size and 1140 for the
    // script.
    const auto list = [&](int id) { return GetDlgItem(font, id); };
    Person p(x);
    p.Then(Shown("Tempomark Control"), [&] { p.Click(At(IDC_CHOOSE_FONT)); })
        .Then(
            [&] {
                // Until the font dialog opens, the active window is still the setup dialog, hence
                // the comparison. The last poll leaves the right handle in `font` for the steps
                // that follow.
                font = GetActiveWindow();
                return font != Dialog() && Shown("Font")();
            },
            [] {})
        // The wheel over the family list, three lines a notch, until the face is in view.
        .Then([] { return true; },
              [&] {
                  HWND families = list(1136);
                  const auto i = int(SendMessageA(families, LB_FINDSTRINGEXACT, WPARAM(-1),
                                                  LPARAM("Liberation Serif")));
                  const auto top = int(SendMessageA(families, LB_GETTOPINDEX, 0, 0));
                  RECT client;
                  GetClientRect(families, &client);
                  const int rows =
                      client.bottom / int(SendMessageA(families, LB_GETITEMHEIGHT, 0, 0));
                  // Rows between the last one in view and the wanted one. With item 20, top 0 and
                  // 7 rows, this is 14; (14 + 2) / 3 rounds up to 5 notches, which puts row 15 on
                  // top and item 20 in view. A face that is not found gives -1, so no wheel turns
                  // and the next step waits in vain.
                  const int below = i - (top + rows - 1);
                  if (below > 0) {
                      p.Wheel(Person::Centre(families), -((below + 2) / 3));
                  }
              })
        .Then([&] { return InView(list(1136), "Liberation Serif"); },
              [&] { ClickItem(p, list(1136), "Liberation Serif"); })
        .Then([&] { return Current(list(1136)) == "Liberation Serif"; },
              [&] { ClickItem(p, list(1137), "Bold"); })
        .Then([&] { return Current(list(1137)) == "Bold"; },
              [&] { ClickItem(p, list(1138), "12"); })
        .Then([&] { return Current(list(1138)) == "12"; },
              [&] { p.Click(Person::Centre(GetDlgItem(font, 1140))); }) // drop the script list
        .Then([&] { return GetCapture() != nullptr && IsWindowVisible(GetCapture()); },
              [&] { ClickItem(p, GetCapture(), "Greek"); })
        .Then(
            [&] {
                // The list must have closed with a choice made before OK is clicked, as an open
                // list holds the mouse capture.
                return SendDlgItemMessageA(font, 1140, CB_GETDROPPEDSTATE, 0, 0) == FALSE &&
                       SendDlgItemMessageA(font, 1140, CB_GETCURSEL, 0, 0) != CB_ERR;
            },
            [&] { p.Click(Person::Centre(GetDlgItem(font, IDOK))); })
        .Then([&] { return !IsWindow(font); }, [&] { p.Click(At(IDOK)); });
    EXPECT_EQ(Run(p), 1);
    EXPECT_STREQ(filter->config.logFont.lfFaceName, "Liberation Serif");
    EXPECT_EQ(filter->config.logFont.lfWeight, FW_BOLD);
    // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels; the minus sign marks a character
    // height.
    EXPECT_EQ(filter->config.logFont.lfHeight, -16);
    // The Windows number for the Greek character set, from the script clicked above.
    EXPECT_EQ(filter->config.logFont.lfCharSet, 161);
}

TEST_F(ByHand, TheColourPickerChoosesWhatWasClickedAndCancelPutsTheTrackBack) {
    HWND picker = nullptr;
    const auto cell = [&](int index) {
        HWND grid = GetDlgItem(picker, 3010);
        RECT r;
        GetClientRect(grid, &r);
        // The centre of a cell in a grid of 8 columns and 6 rows, in odd sixteenths across and odd
        // twelfths down. Index 21 is column 5, row 2: 11/16 of the width and 5/12 of the height.
        POINT at{(2 * (index % 8) + 1) * r.right / 16, (2 * (index / 8) + 1) * r.bottom / 12};
        ClientToScreen(grid, &at);
        return at;
    };
    // Taken from the track, since the picker writes there while it is still open. Red is in the
    // lowest byte of the packed value and blue in the third.
    const auto textColor = [&] {
        Color c;
        Interval valid = FOREVER();
        filter->Node()->GetController(kTrackTextColor)->GetValue(0, &c, valid);
        return ColorToPacked(c);
    };
    const auto backColor = [&] {
        Color c;
        Interval valid = FOREVER();
        filter->Node()->GetController(kTrackBackColor)->GetValue(0, &c, valid);
        return ColorToPacked(c);
    };
    PackedRGB original = 0, back = 0;
    Person p(x);
    p.Then(Shown("Tempomark Control"),
           [&] {
               // Both colours are noted before a picker opens, because a click on a cell changes
               // the track at once.
               original = textColor();
               back = backColor();
               p.Click(At(IDC_TEXT_SWATCH));
           })
        .Then(
            [&] {
                picker = GetActiveWindow();
                return picker != Dialog() && Shown("Text color")();
            },
            [&] { p.Click(cell(16)); })                 // red
        .Then([&] { return textColor() == 0x0000FFu; }, // heard at once, in the track
              [&] { p.Click(Person::Centre(GetDlgItem(picker, IDOK))); })
        .Then([&] { return !IsWindow(picker); }, [&] { p.Click(At(IDC_BACK_SWATCH)); })
        .Then(
            [&] {
                // `picker` still holds the closed text colour window at first; each poll replaces
                // it until the second picker is up.
                picker = GetActiveWindow();
                return picker != Dialog() && Shown("Background color")();
            },
            [&] { p.Click(cell(21)); }) // blue
        .Then([&] { return backColor() == 0x00FF0000u; },
              [&] { p.Click(Person::Centre(GetDlgItem(picker, IDCANCEL))); })
        .Then([&] { return !IsWindow(picker); }, [&] { p.Click(At(IDOK)); });
    EXPECT_EQ(Run(p), 1);
    // Had the text been red from the start, the wait for red would have passed without the click
    // doing anything.
    EXPECT_NE(original, 0x0000FFu);
    EXPECT_EQ(textColor(), 0x0000FFu);
    EXPECT_EQ(backColor(), back); // the picker's blue went back with its Cancel
}

} // namespace
