// The dialog manager on the plug-in's own templates (101 and 102, linked into
// this program), with dialog procedures and automation scripts of the tests.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <tempowin/automation.h>

#include "win32/ModuleHandles.h"

namespace {

using tempowin::ScopedAutomation;

using DialogScript = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;
// A DLGPROC is a bare function pointer and can't carry captures, so each test puts its behaviour
// here and ScriptedDialogProc forwards to it. SetUp installs EndOnOkOrCancel as the default, and a
// test replaces it before it opens its dialog.
DialogScript dialogScript;
// Messages in order of arrival, from every dialog run with ScriptedDialogProc, so a nested
// dialog's messages are mixed with those of its owner.
std::vector<UINT> seen;
std::vector<int> commands;

// The message is recorded before the script runs, so it counts even when the script ends the
// dialog or opens another one inside the call.
INT_PTR CALLBACK ScriptedDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    seen.push_back(msg);
    if (msg == WM_COMMAND) {
        commands.push_back(LOWORD(wParam));
    }
    return dialogScript ? dialogScript(hwnd, msg, wParam, lParam) : FALSE;
}

// What a plain dialog does: OK and Cancel end it with their ids.
INT_PTR EndOnOkOrCancel(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        // The results 10 and 20 differ from the ids themselves (1 and 2) and from the -1 of a
        // failed dialog, so a test can tell which path ended the dialog.
        EndDialog(hwnd, LOWORD(wParam) == IDOK ? 10 : 20);
        return TRUE;
    }
    return FALSE;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Gives each test empty logs, the default script and the control classes that template 102 needs.
// The logs and the script are globals, so they must be set anew for each test.
class UserDialogTest : public testing::Test {
protected:
    void SetUp() override {
        seen.clear();
        commands.clear();
        dialogScript = EndOnOkOrCancel;
        module = testing_support::MainProgramHandle();
        // The setup dialog's custom classes, as the host registers them.
        for (const char* name : {"CustEdit", "SpinnerControl", "ColorSwatch"}) {
            // A global class can be found by controls created for a module other than the one that
            // registered it, which is how a dialog template names its classes.
            WNDCLASSA wc{};
            wc.style = CS_GLOBALCLASS;
            wc.lpfnWndProc = PlainProc;
            wc.lpszClassName = name;
            RegisterClassA(&wc);
        }
    }
    void TearDown() override {
        // Removing the classes lets the next SetUp register them afresh. A test may have removed
        // one already; that second call just fails and its result is ignored.
        for (const char* name : {"CustEdit", "SpinnerControl", "ColorSwatch"}) {
            UnregisterClassA(name, nullptr);
        }
        // A script may have captured the fixture, as the nested dialog test does, so it must not
        // outlive it.
        dialogScript = nullptr;
    }

    // Runs template id modally and returns its result. The hook calls act once the dialog has
    // opened and answers true to every event, which keeps the dialog going. So act itself has to
    // press or click something that ends it. Capturing act by reference is enough, because
    // DialogBoxParamA returns before either goes out of scope.
    INT_PTR Run(int id, std::function<void(HWND)> act, HWND parent = nullptr, LPARAM init = 0) {
        ScopedAutomation automation([&](HWND dialog, UINT event) {
            if (event == TEMPO_AUTOMATION_OPENED) {
                act(dialog);
            }
            return true;
        });
        return DialogBoxParamA(module, MAKEINTRESOURCEA(id), parent, ScriptedDialogProc, init);
    }

    HMODULE module = nullptr;
};

bool Saw(UINT msg) {
    return std::find(seen.begin(), seen.end(), msg) != seen.end();
}

TEST_F(UserDialogTest, WithoutAutomationTheProcedureIsNeverCalled) {
    // With no ScopedAutomation in place the call fails at once: not even WM_INITDIALOG is
    // delivered.
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(101), nullptr, ScriptedDialogProc, 0), -1);
    EXPECT_TRUE(seen.empty());
}

TEST_F(UserDialogTest, AMissingTemplateGivesMinusOne) {
    bool hookCalled = false;
    // The assignment is also the return value, so the hook notes its call and answers true in one
    // expression.
    ScopedAutomation automation([&](HWND, UINT) { return hookCalled = true; });
    // One lookup by number and one by name, both for templates that are not there. The failure has
    // to come before any message or hook call.
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(103), nullptr, ScriptedDialogProc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(module, "About", nullptr, ScriptedDialogProc, 0), -1);
    EXPECT_FALSE(hookCalled);
    EXPECT_TRUE(seen.empty());
}

TEST_F(UserDialogTest, AnUnregisteredControlClassFailsTheDialog) {
    // Template 102 uses this class. SetUp registered it, so it has to be taken away here before
    // the dialog is created.
    UnregisterClassA("SpinnerControl", nullptr);
    ScopedAutomation automation([](HWND, UINT) { return true; });
    testing::internal::CaptureStderr();
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(102), nullptr, ScriptedDialogProc, 0), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("SpinnerControl"), std::string::npos);
    // Just WM_INITDIALOG is ruled out, not every message, because the failure comes while the
    // controls are being made.
    EXPECT_FALSE(Saw(WM_INITDIALOG));
}

TEST_F(UserDialogTest, InitDialogGetsTheInitParamAndFocusGoesToTheFirstTabStop) {
    static LPARAM init;
    static int focusId;
    dialogScript = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            init = lParam;
            // The wParam of WM_INITDIALOG is the control about to receive the focus. The check
            // here is of the proposal; focusId below shows that the focus really went there.
            EXPECT_EQ(GetDlgCtrlID(reinterpret_cast<HWND>(wParam)), 1001);
        }
        // EndOnOkOrCancel answers TRUE to WM_INITDIALOG, and that is what tells the dialog manager
        // to set the focus.
        return EndOnOkOrCancel(hwnd, msg, wParam, lParam);
    };
    EXPECT_EQ(Run(
                  102,
                  [](HWND dialog) {
                      focusId = GetDlgCtrlID(GetFocus());
                      TempoPressKey(dialog, VK_RETURN);
                  },
                  nullptr, 0x5EED),
              10);
    EXPECT_EQ(init, 0x5EED);
    EXPECT_EQ(focusId, 1001);
}

TEST_F(UserDialogTest, AProcedureThatReturnsFalseKeepsTheFocusWhereItWas) {
    // Starts as a handle that is not null, so the final comparison with nullptr also proves that
    // the action ran and read the focus.
    static HWND focus = reinterpret_cast<HWND>(1);
    dialogScript = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        return msg == WM_INITDIALOG ? FALSE : EndOnOkOrCancel(hwnd, msg, wParam, lParam);
    };
    // Gives the dialog a known starting point: no window has the focus, and a FALSE from
    // WM_INITDIALOG must leave it so.
    SetFocus(nullptr);
    Run(102, [](HWND dialog) {
        focus = GetFocus();
        TempoPressKey(dialog, VK_ESCAPE);
    });
    EXPECT_EQ(focus, nullptr);
}

TEST_F(UserDialogTest, DialogUnitsBecomePixelsOfTheDialogFont) {
    static RECT client, ok, mapped;
    EXPECT_EQ(Run(101,
                  [](HWND dialog) {
                      GetClientRect(dialog, &client);
                      GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
                      // GetWindowRect answers in screen coordinates. Subtracting the client origin
                      // makes the button's rectangle comparable with template units, which count
                      // from the client area's corner.
                      POINT origin{0, 0};
                      ClientToScreen(dialog, &origin);
                      OffsetRect(&ok, -origin.x, -origin.y);
                      // The OK button's place in template units. MapDialogRect should give the
                      // same pixels as the button that was created from them.
                      mapped = RECT{69, 96, 69 + 50, 96 + 14};
                      MapDialogRect(dialog, &mapped);
                      TempoPressKey(dialog, VK_RETURN);
                  }),
              10);
    // Base units 6 x 13: x * 6 / 4 and y * 13 / 8, rounded.
    EXPECT_EQ(client.right, 284);  // 189 units
    // 115 * 13 / 8 is 186.875, which rounds to 187. In the same way the width, 189 * 6 / 4 =
    // 283.5, goes up to 284.
    EXPECT_EQ(client.bottom, 187); // 115 units
    EXPECT_EQ(ok.left, 104);
    EXPECT_EQ(ok.top, 156);
    EXPECT_EQ(ok.right, 104 + 75);
    // The height of 14 units is 22.75 pixels and becomes 23. The mapped bottom edge, 110 units or
    // 178.75 pixels, becomes 179, which is also 156 + 23.
    EXPECT_EQ(ok.bottom, 156 + 23);
    EXPECT_EQ(mapped.left, 104);
    EXPECT_EQ(mapped.bottom, 179);
}

TEST_F(UserDialogTest, KeysAndTheCloseBoxBecomeCommands) {
    // One row per way of pressing: the action, the command ids expected in order, and the dialog's
    // result. The actions are plain function pointers, so their lambdas can't capture.
    struct Case {
        const char* name;
        void (*act)(HWND);
        std::vector<int> commands;
        INT_PTR result;
    };
    const Case cases[] = {
        {"Enter in an edit clicks the default button",
         [](HWND d) { TempoPressKey(d, VK_RETURN); },
         {IDOK},
         10},
        {"Enter on a push button clicks that button",
         [](HWND d) {
             // With the focus on button 1016, Enter sends that id instead of the default button's.
             // The script does not handle 1016, so the dialog stays open and Escape is needed to
             // end it with 20.
             SetFocus(GetDlgItem(d, 1016));
             TempoPressKey(d, VK_RETURN);
             TempoPressKey(d, VK_ESCAPE);
         },
         {1016, IDCANCEL},
         20},
        {"Escape is Cancel", [](HWND d) { TempoPressKey(d, VK_ESCAPE); }, {IDCANCEL}, 20},
        {"the close box is Cancel", [](HWND d) { TempoPressCloseBox(d); }, {IDCANCEL}, 20},
        {"a click on a button",
         [](HWND d) { TempoClick(TempoFindControlByText(d, "Cancel")); },
         {IDCANCEL},
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so without this each row would also see the
        // commands of the rows before it.
        commands.clear();
        EXPECT_EQ(Run(102, c.act), c.result);
        EXPECT_EQ(commands, c.commands);
    }
}

TEST_F(UserDialogTest, TabMovesToTheNextTabStop) {
    // Each idle moment reads the focus, then presses Tab (three times) or
    // Escape; the spinners between the edits are no tab stops.
    static std::vector<int> focus;
    focus.clear();
    ScopedAutomation automation([](HWND dialog, UINT) {
        focus.push_back(GetDlgCtrlID(GetFocus()));
        // The size is tested after the push: readings 1 to 3 press Tab and the fourth presses
        // Escape. That gives four ids, 1001 to 1004, and the result 20.
        TempoPressKey(dialog, focus.size() <= 3 ? VK_TAB : VK_ESCAPE);
        return true;
    });
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(102), nullptr, ScriptedDialogProc, 0), 20);
    EXPECT_EQ(focus, (std::vector<int>{1001, 1002, 1003, 1004}));
}

TEST_F(UserDialogTest, AutoCheckBoxesToggleOnClickAndNotify) {
    static UINT afterSet, afterClick, afterSecondClick, groupAfterClick;
    dialogScript = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            // Starts the box checked, so the first click must clear it and the second must set it
            // again.
            CheckDlgButton(hwnd, 1015, BST_CHECKED);
            afterSet = IsDlgButtonChecked(hwnd, 1015);
            return TRUE;
        }
        if (msg == WM_COMMAND && LOWORD(wParam) == 1015 && HIWORD(wParam) == BN_CLICKED) {
            (afterClick == 99 ? afterSecondClick : afterClick) = IsDlgButtonChecked(hwnd, 1015);
            // 99 marks that the first click has been seen. The first click reads 0 and turns
            // afterClick into 99; the second finds 99 and stores its reading, 1, in
            // afterSecondClick. Had the first click left the box checked, the mark would never be
            // set and the check for 99 would fail.
            if (afterClick == BST_UNCHECKED) {
                afterClick = 99;
            }
        }
        return EndOnOkOrCancel(hwnd, msg, wParam, lParam);
    };
    afterClick = 0;
    afterSecondClick = 0;
    EXPECT_EQ(Run(102,
                  [](HWND dialog) {
                      HWND box = GetDlgItem(dialog, 1015);
                      TempoClick(box);
                      TempoClick(box);
                      // A push button and a group box keep no check state.
                      SendDlgItemMessageA(dialog, IDOK, BM_SETCHECK, BST_CHECKED, 0);
                      groupAfterClick = IsDlgButtonChecked(dialog, IDOK);
                      TempoPressKey(dialog, VK_RETURN);
                  }),
              10);
    EXPECT_EQ(afterSet, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(afterClick, 99u); // the first click unchecked it
    EXPECT_EQ(afterSecondClick, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(groupAfterClick, 0u);
    // One command per click. Setting the box in WM_INITDIALOG adds none, or the count would be 3.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 1015), 2);
}

TEST_F(UserDialogTest, WmDestroyReachesTheProcedureWhileItsControlsExist) {
    static UINT checkedAtDestroy;
    static HWND dialogSeen;
    dialogScript = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (msg == WM_DESTROY) {
            // Reading the check state needs the child window, so this gives the right answer only
            // if WM_DESTROY comes before the controls are gone.
            checkedAtDestroy = IsDlgButtonChecked(hwnd, 1022);
            dialogSeen = hwnd;
        }
        return EndOnOkOrCancel(hwnd, msg, wParam, lParam);
    };
    EXPECT_EQ(Run(102,
                  [](HWND dialog) {
                      TempoClick(GetDlgItem(dialog, 1022));
                      TempoPressKey(dialog, VK_RETURN);
                  }),
              10);
    EXPECT_EQ(checkedAtDestroy, static_cast<UINT>(BST_CHECKED));
    // The handle was kept from WM_DESTROY; once the dialog call has returned it must no longer
    // name a window.
    EXPECT_FALSE(IsWindow(dialogSeen));
}

TEST_F(UserDialogTest, EndDialogDuringInitEndsItBeforeAnyAutomation) {
    dialogScript = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            // The dialog is ended before its message loop has begun. The call must still return 77
            // and destroy the window, but the hook gets no turn.
            EndDialog(hwnd, 77);
        }
        return TRUE;
    };
    bool hookCalled = false;
    ScopedAutomation automation([&](HWND, UINT) { return hookCalled = true; });
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(101), nullptr, ScriptedDialogProc, 0), 77);
    EXPECT_FALSE(hookCalled);
    EXPECT_TRUE(Saw(WM_DESTROY));
}

TEST_F(UserDialogTest, AnAbandonedDialogIsClosedAsTheCloseBoxWould) {
    // A false from the hook gives the dialog up. It is then closed through an IDCANCEL command, so
    // the procedure gets its normal chance to clean up and choose the result.
    ScopedAutomation automation([](HWND, UINT) { return false; });
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(102), nullptr, ScriptedDialogProc, 0), 20);
    EXPECT_EQ(commands, std::vector<int>{IDCANCEL});
}

TEST_F(UserDialogTest, ADialogThatIgnoresItsCloseBoxEndsWithMinusOneWhenAbandoned) {
    // Handles WM_INITDIALOG and nothing else, so the IDCANCEL from the close box ends nothing and
    // the dialog manager has to give up by itself.
    dialogScript = [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR { return msg == WM_INITDIALOG; };
    static int calls;
    calls = 0;
    ScopedAutomation automation([](HWND, UINT) {
        // The hook asks to go on but changes nothing. The dialog manager must allow it more than
        // 100 turns before it gives up, and then name the dialog by its caption on stderr.
        ++calls;
        return true; // never does anything
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(101), nullptr, ScriptedDialogProc, 0), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("About Tempomark"), std::string::npos);
    EXPECT_GT(calls, 100);
}

TEST_F(UserDialogTest, TheOwnerIsDisabledWhileTheDialogRuns) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "DialogOwner";
    RegisterClassA(&wc);
    HWND owner = CreateWindowExA(0, "DialogOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400,
                                 nullptr, nullptr, nullptr, nullptr);
    static BOOL enabledDuring;
    static HWND parentSeen;
    EXPECT_EQ(Run(
                  101,
                  [owner](HWND dialog) {
                      // Both values can be read only while the dialog is up. For a popup with an
                      // owner, GetParent returns that owner.
                      enabledDuring = IsWindowEnabled(owner);
                      parentSeen = GetParent(dialog);
                      TempoPressKey(dialog, VK_RETURN);
                  },
                  owner),
              10);
    EXPECT_FALSE(enabledDuring);
    EXPECT_EQ(parentSeen, owner);
    // The owner must be enabled again once the dialog has ended, or it would take no more input.
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST_F(UserDialogTest, PaintReachesTheProcedureAfterPostedMessages) {
    static std::vector<UINT> order;
    order.clear();
    dialogScript = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        // Keeps the two messages whose order matters. WM_USER + 3 is a private marker with no
        // meaning to the dialog.
        if (msg == WM_PAINT || msg == WM_USER + 3) {
            order.push_back(msg);
        }
        return EndOnOkOrCancel(hwnd, msg, wParam, lParam); // FALSE for WM_PAINT
    };
    static int step;
    step = 0;
    ScopedAutomation automation([](HWND dialog, UINT) {
        if (step++ == 0) {
            order.clear(); // leave out the paint of the opening
            // The paint is requested before the marker is posted, yet must arrive after it:
            // WM_PAINT is produced only when no posted message is waiting. The script's FALSE
            // leaves the painting to default handling, which validates the window, so a single
            // WM_PAINT is expected.
            InvalidateRect(dialog, nullptr, FALSE);
            PostMessageA(dialog, WM_USER + 3, 0, 0);
        } else {
            TempoPressKey(dialog, VK_ESCAPE);
        }
        return true;
    });
    DialogBoxParamA(module, MAKEINTRESOURCEA(102), nullptr, ScriptedDialogProc, 0);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 3, WM_PAINT}));
}

TEST_F(UserDialogTest, ItemTextsAndResultsThroughTheDialogSlots) {
    static std::string text;
    static UINT number;
    static BOOL translated;
    static LRESULT answer;
    dialogScript = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (msg == WM_USER + 9) {
            // A dialog procedure's return value says only whether it handled the message. The
            // answer for the sender goes into DWLP_MSGRESULT, and SendMessageA returns it when the
            // procedure answers TRUE.
            SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 4242);
            return TRUE;
        }
        return EndOnOkOrCancel(hwnd, msg, wParam, lParam);
    };
    Run(102, [](HWND dialog) {
        SetDlgItemTextA(dialog, 1025, "prefix");
        char buffer[16];
        GetDlgItemTextA(dialog, 1025, buffer, sizeof buffer);
        text = buffer;
        // The value travels as a UINT. TRUE on both calls makes it signed, so -12 is written with
        // its minus sign and read back as the same bits.
        SetDlgItemInt(dialog, 1001, static_cast<UINT>(-12), TRUE);
        number = GetDlgItemInt(dialog, 1001, &translated, TRUE);
        answer = SendMessageA(dialog, WM_USER + 9, 0, 0);
        SetWindowLongPtrA(dialog, DWLP_USER, 5);
        TempoPressKey(dialog, VK_ESCAPE);
    });
    EXPECT_EQ(text, "prefix");
    EXPECT_EQ(static_cast<int>(number), -12);
    EXPECT_TRUE(translated);
    EXPECT_EQ(answer, 4242);
}

TEST_F(UserDialogTest, NestedDialogsEachGetTheHook) {
    static std::vector<std::string> opened;
    opened.clear();
    // The same script and the same hook serve both dialogs. Clicking 1016 in the outer one runs
    // template 101 inside its WM_COMMAND, and the inner result is kept in the outer window's
    // DWLP_USER slot.
    dialogScript = [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (msg == WM_COMMAND && LOWORD(wParam) == 1016) {
            SetWindowLongPtrA(
                hwnd, DWLP_USER,
                DialogBoxParamA(module, MAKEINTRESOURCEA(101), hwnd, ScriptedDialogProc, 0));
            return TRUE;
        }
        return EndOnOkOrCancel(hwnd, msg, wParam, lParam);
    };
    static LONG_PTR inner;
    ScopedAutomation automation([](HWND dialog, UINT event) {
        char caption[64];
        GetWindowTextA(dialog, caption, sizeof caption);
        if (event == TEMPO_AUTOMATION_OPENED) {
            opened.push_back(caption);
            // The caption is added before the test, so size 1 means the outer dialog, which gets
            // the click that opens the inner one. At size 2 it is the inner dialog, and Return
            // ends it with 10.
            if (opened.size() == 1) {
                TempoClick(GetDlgItem(dialog, 1016));
            } else {
                TempoPressKey(dialog, VK_RETURN);
            }
        } else if (std::string(caption) == "Tempomark Control") {
            // Reached at a later event of the outer dialog, when the inner result is stored.
            // Escape then ends the outer one with 20.
            inner = GetWindowLongPtrA(dialog, DWLP_USER);
            TempoPressKey(dialog, VK_ESCAPE);
        }
        return true;
    });
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(102), nullptr, ScriptedDialogProc, 0), 20);
    EXPECT_EQ(opened, (std::vector<std::string>{"Tempomark Control", "About Tempomark"}));
    EXPECT_EQ(inner, 10);
}

} // namespace
