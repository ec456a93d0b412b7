// The spinner, the custom edit and the colour swatch as a dialog meets them:
// driven through their input, heard through the notifications they send.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "host/ControlInterfaces.h"
#include "host/CustomControls.h"

namespace {

// What the parent heard in one message. Tests compare whole lists of these, so a missing, extra or
// reordered notification fails as surely as a wrong value.
struct Notice {
    UINT message;
    WORD id;
    WORD high;
    LPARAM lParam;
    double spinnerValue; // of the sending spinner, as the parent sees it then
    friend bool operator==(const Notice&, const Notice&) = default;
};

// Filled by ParentProc while messages are handled. It outlives a single test, which is why SetUp
// empties it.
std::vector<Notice> notices;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg >= WM_SPINNER_CHANGE && msg <= WM_CUSTEDIT_ENTER) {
        double value = 0.0;
        // The value is read while the notification is being handled, so a drag's list shows the
        // intermediate values and not just the last. Other messages keep 0.0, the press among
        // them, which is why expected presses show 0.0 whatever the spinner holds.
        if (msg == WM_SPINNER_CHANGE || msg == WM_SPINNER_BUTTONUP) {
            value = reinterpret_cast<ISpinnerControl*>(lParam)->GetFVal();
        }
        notices.push_back({msg, LOWORD(wParam), HIWORD(wParam), lParam, value});
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Handles the posted messages until none are left. The Tempo calls and PostMessageA are followed
// by this before a test looks at the outcome.
void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::string TextOf(HWND window) {
    // Longer text would be cut to 255 characters and a terminator.
    char text[256];
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Builds a fresh parent and three controls for each test, and holds one spinner and one edit
// interface until TearDown. The swatch is created without an interface; the test that needs one
// gets and releases it itself.
class CustomControlsTest : public testing::Test {
protected:
    void SetUp() override {
        InitCustomControls(reinterpret_cast<HINSTANCE>(0x1000));
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "ControlsTestParent";
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, "ControlsTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
        spinnerWindow = Child("SpinnerControl", 20, 0);
        editWindow = Child("CustEdit", 21, 20);
        swatchWindow = Child("ColorSwatch", 22, 40);
        spinner = GetISpinner(spinnerWindow);
        edit = GetICustEdit(editWindow);
        // Stops before a test body could use a null interface.
        ASSERT_NE(spinner, nullptr);
        ASSERT_NE(edit, nullptr);
        Pump();
        notices.clear();
    }
    void TearDown() override {
        ReleaseISpinner(spinner);
        ReleaseICustEdit(edit);
        DestroyWindow(parent);
        // Clears out messages left by the destroyed windows, so they don't run during the next
        // test.
        Pump();
    }
    HWND Child(const char* cls, int id, int y) {
        // The controls are 16 pixels high and placed 20 apart, so they don't overlap. All start
        // with the text "Color", which a test of the edit replaces before relying on its contents.
        return CreateWindowExA(0, cls, "Color", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, y, 40, 16,
                               parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                               nullptr);
    }
    // Spinner notifications carry the interface pointer in lParam, not the window handle.
    LPARAM SpinnerParam() const { return reinterpret_cast<LPARAM>(spinner); }

    HWND parent = nullptr;
    HWND spinnerWindow = nullptr;
    HWND editWindow = nullptr;
    HWND swatchWindow = nullptr;
    ISpinnerControl* spinner = nullptr;
    ICustEdit* edit = nullptr;
};

// Three steps from 10 give 11, 12 and 13, each heard by the parent before the next is taken. The
// high word is 0 on the press and 1 on the changes made by dragging; on the release, 1 means the
// drag was accepted.
TEST_F(CustomControlsTest, ADragAnnouncesPressEachValueAndAnAcceptingRelease) {
    spinner->SetLimits(0, 59, 0);
    spinner->SetValue(10, 0);
    ASSERT_TRUE(TempoSpinnerDrag(spinnerWindow, 3, TRUE));
    Pump();
    const LPARAM self = SpinnerParam();
    const std::vector<Notice> expected = {
        {WM_SPINNER_BUTTONDOWN, 20, 0, self, 0.0}, {WM_SPINNER_CHANGE, 20, 1, self, 11.0},
        {WM_SPINNER_CHANGE, 20, 1, self, 12.0},    {WM_SPINNER_CHANGE, 20, 1, self, 13.0},
        {WM_SPINNER_BUTTONUP, 20, 1, self, 13.0},
    };
    EXPECT_EQ(notices, expected);
    EXPECT_EQ(spinner->GetIVal(), 13);
}

// Five steps up from 57 would reach 62, but the value stops at 59. The three steps beyond the
// limit send nothing, leaving two changes between press and release.
TEST_F(CustomControlsTest, ADragStopsAtTheLimitsAndSaysNothingWhileItStays) {
    spinner->SetLimits(0, 59, 0);
    spinner->SetValue(57, 0);
    TempoSpinnerDrag(spinnerWindow, 5, TRUE);
    Pump();
    ASSERT_EQ(notices.size(), 4u); // press, 58, 59, release
    EXPECT_EQ(notices[2].spinnerValue, 59.0);
    EXPECT_EQ(spinner->GetIVal(), 59);

    notices.clear();
    spinner->SetValue(2, 0);
    TempoSpinnerDrag(spinnerWindow, -5, TRUE);
    Pump();
    EXPECT_EQ(spinner->GetIVal(), 0);
    // Downward from 2 the changes are 1 and 0, so the count is again four.
    EXPECT_EQ(notices.size(), 4u);
}

// The drag runs from 5 towards 9 before it is called off. Both the value and the linked edit's
// text have to return to 5, and the zero high word is how the parent tells this release from an
// accepted one.
TEST_F(CustomControlsTest, ACancelledDragPutsTheValueBackAndReleasesWithAZeroHighWord) {
    spinner->SetLimits(-100, 100, 0);
    spinner->SetValue(5, 0);
    spinner->LinkToEdit(editWindow, EDITTYPE_INT);
    TempoSpinnerDrag(spinnerWindow, 4, FALSE);
    Pump();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().message, WM_SPINNER_BUTTONUP);
    EXPECT_EQ(notices.back().high, 0);
    EXPECT_EQ(spinner->GetIVal(), 5);
    EXPECT_EQ(TextOf(editWindow), "5");
    SpinnerState state;
    ASSERT_TRUE(GetSpinnerState(spinnerWindow, &state));
    EXPECT_FALSE(state.dragging);
    // A capture left behind would keep sending mouse input to the spinner after the drag.
    EXPECT_EQ(GetCapture(), nullptr);
}

// The limits are given as whole numbers, yet with a float value and an edit linked as
// EDITTYPE_FLOAT a step is 0.1, so five steps lead from 10 to 10.5.
TEST_F(CustomControlsTest, AFractionalSpinnerStepsByTenthsAndItsEditShowsTheShortestText) {
    spinner->SetLimits(0, 9999, 0);
    spinner->SetValue(10.0f, 0);
    spinner->LinkToEdit(editWindow, EDITTYPE_FLOAT);
    EXPECT_EQ(TextOf(editWindow), "10");
    TempoSpinnerDrag(spinnerWindow, 5, TRUE);
    Pump();
    EXPECT_EQ(spinner->GetFVal(), 10.5f);
    EXPECT_EQ(TextOf(editWindow), "10.5");
    // 0.1f is not exactly a tenth. The edit shows the shortest text for the float instead of the
    // digits of its widened value.
    spinner->SetValue(0.1f, 0);
    EXPECT_EQ(TextOf(editWindow), "0.1");
    // Below the lower limit of 0, but a value set by the program is not forced into the limits, so
    // the edit shows it as it is.
    spinner->SetValue(-1.0e10f, 0);
    EXPECT_EQ(TextOf(editWindow), "-1e+10");
}

// A press and release at the same point make one step: the upper part of the control raises the
// value by 1 and the lower part reduces it by 1. Ctrl makes the step ten times as large.
TEST_F(CustomControlsTest, AClickOnAnArrowStepsOnceAndCtrlStepsTen) {
    spinner->SetLimits(-100, 100, 0);
    RECT client;
    GetClientRect(spinnerWindow, &client);
    // Points one pixel below the top edge and, for the other arrow, two pixels above the bottom
    // one, so they hit the right halves whatever the control's height.
    const LPARAM up = MAKELPARAM(client.right / 2, 1);
    const LPARAM down = MAKELPARAM(client.right / 2, client.bottom - 2);
    const struct {
        LPARAM at;
        WPARAM keys;
        int expected;
    } clicks[] = {{up, 0, 1}, {down, 0, -1}, {up, MK_CONTROL, 10}, {down, MK_CONTROL, -10}};
    const LPARAM self = SpinnerParam();
    for (const auto& c : clicks) {
        // Starts each case from 0 without a notification; otherwise the second click would go from
        // 1 to 0 instead of to -1.
        spinner->SetValue(0, 0);
        notices.clear();
        // The Ctrl state is passed in the message's key flags, so the test does not depend on the
        // real keyboard.
        PostMessageA(spinnerWindow, WM_LBUTTONDOWN, MK_LBUTTON | c.keys, c.at);
        PostMessageA(spinnerWindow, WM_LBUTTONUP, c.keys, c.at);
        Pump();
        const std::vector<Notice> expected = {
            {WM_SPINNER_BUTTONDOWN, 20, 0, self, 0.0},
            {WM_SPINNER_CHANGE, 20, 1, self, double(c.expected)},
            {WM_SPINNER_BUTTONUP, 20, 1, self, double(c.expected)},
        };
        EXPECT_EQ(notices, expected) << c.expected;
    }
}

// Two pixels up add 2 x 0.1, giving 1.2. The next two, with Ctrl, add 2 x 10 x 0.1, giving 3.2.
// Ctrl counts for the pixels moved while it is held; applied to all four pixels it would give 5.
TEST_F(CustomControlsTest, ADragWithCtrlMovesTenStepsAPixel) {
    spinner->SetLimits(0.0f, 1000.0f, 0);
    spinner->SetValue(1.0f, 0);
    spinner->LinkToEdit(editWindow, EDITTYPE_FLOAT);
    PostMessageA(spinnerWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 10));
    PostMessageA(spinnerWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 8));              // 0.2
    PostMessageA(spinnerWindow, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(3, 6)); // 2
    PostMessageA(spinnerWindow, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(3, 6));
    Pump();
    // An exact comparison: the steps must not leave a rounding error in the float.
    EXPECT_EQ(spinner->GetFVal(), 3.2f);
    EXPECT_EQ(notices.back().message, WM_SPINNER_BUTTONUP);
}

TEST_F(CustomControlsTest, EditingKeysWorkAtTheCaret) {
    edit->SetText("1234");
    SetFocus(editWindow); // selects the whole text
    const auto key = [&](WPARAM k) { PostMessageA(editWindow, WM_KEYDOWN, k, 1); };
    const auto type = [&](char c) { PostMessageA(editWindow, WM_CHAR, BYTE(c), 1); };
    // Each key depends on the caret the one before it left: a1234, a1234z, then the caret between
    // 3 and 4, a124z after the backspace and a12z after the delete.
    key(VK_HOME);
    type('a');
    key(VK_END);
    type('z');
    key(VK_LEFT);
    key(VK_LEFT);
    type('\b');     // the 3 before the caret
    key(VK_DELETE); // the 4 after it
    Pump();
    EXPECT_EQ(TextOf(editWindow), "a12z");
}

// The first click lands beyond the text's middle, near the right edge, and sets the caret at the
// end. The double click near the left edge selects 12 but not the blank, so the 9 replaces just
// that word.
TEST_F(CustomControlsTest, AClickPutsTheCaretWhereItPointsAndADoubleClickTakesTheWord) {
    edit->SetText("12 34");
    RECT client;
    GetClientRect(editWindow, &client);
    const LPARAM end = MAKELPARAM(client.right - 2, client.bottom / 2);
    PostMessageA(editWindow, WM_LBUTTONDOWN, MK_LBUTTON, end);
    PostMessageA(editWindow, WM_LBUTTONUP, 0, end);
    PostMessageA(editWindow, WM_CHAR, '5', 1);
    Pump();
    EXPECT_EQ(TextOf(editWindow), "12 345");
    const LPARAM start = MAKELPARAM(4, client.bottom / 2);
    PostMessageA(editWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, start);
    PostMessageA(editWindow, WM_LBUTTONUP, 0, start);
    PostMessageA(editWindow, WM_CHAR, '9', 1);
    Pump();
    EXPECT_EQ(TextOf(editWindow), "9 345");
}

// Limits bind the user's input, not SetValue: 75 stays 75 under a limit of 59. The second argument
// decides whether the parent is told, and a change asked for this way has a high word of 0, unlike
// one from a drag.
TEST_F(CustomControlsTest, TheProgramsValuesStandAsGivenAndNotifyOnlyWhenAsked) {
    spinner->SetLimits(0, 59, 0);
    spinner->SetValue(75, 0); // beyond the limits: not forced in
    EXPECT_EQ(spinner->GetIVal(), 75);
    EXPECT_TRUE(notices.empty());
    spinner->SetValue(7, 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, WM_SPINNER_CHANGE);
    EXPECT_EQ(notices[0].high, 0);

    spinner->SetValue(75, 0);
    spinner->SetLimits(0, 59, 1); // limitCurrent forces the value in
    EXPECT_EQ(spinner->GetIVal(), 59);
    // Float limits replace the whole-number ones set above, and the state no longer reports
    // integer limits.
    spinner->SetLimits(-1.0e10f, 1.0e10f, 0);
    SpinnerState state;
    ASSERT_TRUE(GetSpinnerState(spinnerWindow, &state));
    EXPECT_EQ(state.minimum, double(-1.0e10f));
    EXPECT_EQ(state.maximum, double(1.0e10f));
    EXPECT_FALSE(state.integerLimits);
}

// Reading as an int cuts, so -2.9 gives -2 where rounding would give -3. Text confirmed in a
// whole-number edit is rounded instead.
TEST_F(CustomControlsTest, IntegerReadsOfFractionalValuesCutTowardZeroAndSaturate) {
    const struct {
        float value;
        // The smallest int is written as a subtraction because 2147483648 does not fit an int
        // literal.
        int expected;
    } cases[] = {{2.9f, 2}, {-2.9f, -2}, {1.0e10f, 2147483647}, {-1.0e10f, -2147483647 - 1}};
    for (const auto& c : cases) {
        spinner->SetValue(c.value, 0);
        EXPECT_EQ(spinner->GetIVal(), c.expected) << c.value;
    }
}

// Confirming 75 sets the spinner to its limit of 59 and then corrects the edit's text. The change
// has a high word of 0, as no drag is going on.
TEST_F(CustomControlsTest, ANumberConfirmedInALinkedEditSetsTheSpinnerWithinItsLimits) {
    spinner->SetLimits(0, 59, 0);
    spinner->SetValue(3, 0);
    spinner->LinkToEdit(editWindow, EDITTYPE_INT);
    ASSERT_TRUE(TempoSetEditText(editWindow, "75"));
    Pump();
    const LPARAM self = SpinnerParam();
    const std::vector<Notice> expected = {
        {WM_SPINNER_CHANGE, 20, 0, self, 59.0},
        {WM_CUSTEDIT_ENTER, 21, 0, reinterpret_cast<LPARAM>(editWindow), 0.0},
    };
    EXPECT_EQ(notices, expected);
    EXPECT_EQ(spinner->GetIVal(), 59);
    EXPECT_EQ(TextOf(editWindow), "59");
}

// Refused text is replaced by the spinner's value, 3. The edit still confirms, but no
// WM_SPINNER_CHANGE goes out, so the parent hears one message for each text.
TEST_F(CustomControlsTest, TextThatIsNoNumberGoesBackToTheSpinnersValue) {
    spinner->SetLimits(0, 59, 0);
    spinner->SetValue(3, 0);
    spinner->LinkToEdit(editWindow, EDITTYPE_INT);
    for (const char* text : {"abc", "12x", "nan", "inf", "-"}) {
        notices.clear();
        TempoSetEditText(editWindow, text);
        Pump();
        ASSERT_EQ(notices.size(), 1u) << text;
        EXPECT_EQ(notices[0].message, WM_CUSTEDIT_ENTER);
        EXPECT_EQ(TextOf(editWindow), "3") << text;
    }
    EXPECT_EQ(spinner->GetIVal(), 3);
}

// The limits act after the text is read: 2.25 passes, while 1e11 comes out as 1e10.
TEST_F(CustomControlsTest, AFractionalEditTakesDecimalsAndAWholeOneRounds) {
    spinner->SetLimits(-1.0e10f, 1.0e10f, 0);
    spinner->LinkToEdit(editWindow, EDITTYPE_FLOAT);
    TempoSetEditText(editWindow, " 2.25 ");
    Pump();
    EXPECT_EQ(spinner->GetFVal(), 2.25f);
    TempoSetEditText(editWindow, "1e11");
    Pump();
    EXPECT_EQ(spinner->GetFVal(), 1.0e10f);

    spinner->LinkToEdit(editWindow, EDITTYPE_INT);
    TempoSetEditText(editWindow, "-7.6");
    Pump();
    EXPECT_EQ(spinner->GetIVal(), -8);
    // 5e9 passes the limits, so it is the integer read that stops at the largest int.
    TempoSetEditText(editWindow, "5e9"); // within the float limits, beyond an int
    Pump();
    EXPECT_EQ(spinner->GetIVal(), 2147483647);
}

// Without a linked spinner the text is not checked as a number, and trailing blanks stay.
TEST_F(CustomControlsTest, APlainEditKeepsItsTextAndConfirmsOnEnter) {
    edit->SetText("Frame ");
    EXPECT_EQ(TextOf(editWindow), "Frame ");
    TempoSetEditText(editWindow, "Take 5");
    Pump();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, WM_CUSTEDIT_ENTER);
    EXPECT_EQ(notices[0].id, 21);
    char text[5];
    edit->GetText(text, sizeof text);
    EXPECT_STREQ(text, "Take"); // at most size - 1 characters
    char whole[32];
    edit->GetText(whole, sizeof whole);
    EXPECT_STREQ(whole, "Take 5");
}

TEST_F(CustomControlsTest, BackspaceAndTypingWorkAtTheEndOfTheText) {
    edit->SetText("ab");
    // VK_BACK has the same value as the backspace character, so it can be sent as WM_CHAR.
    PostMessageA(editWindow, WM_CHAR, VK_BACK, 1);
    PostMessageA(editWindow, WM_CHAR, 'c', 1);
    Pump();
    EXPECT_EQ(TextOf(editWindow), "ac");
}

// Moving the focus confirms a field just when its text was edited since it got the focus. The
// first round trip, with no typing, has to stay silent.
TEST_F(CustomControlsTest, LeavingAChangedFieldConfirmsItAndLeavingAnUnchangedOneDoesNot) {
    HWND other = Child("CustEdit", 23, 60);
    SetFocus(editWindow);
    SetFocus(other);
    EXPECT_TRUE(notices.empty());
    SetFocus(editWindow);
    PostMessageA(editWindow, WM_CHAR, 'x', 1);
    Pump();
    SetFocus(other);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, WM_CUSTEDIT_ENTER);
    EXPECT_EQ(TextOf(editWindow), "x"); // focusing selected all: typing replaced it
}

// A pick sends press, change and release, as a spinner drag does. Accepted, the release has a high
// word of 1 and the new colour stays; cancelled, it has 0 and the former colour comes back.
TEST_F(CustomControlsTest, PickingAColourIsBracketedByPressAndRelease) {
    IColorSwatch* swatch = GetIColorSwatch(swatchWindow, 0x00102030, "Text color");
    ASSERT_NE(swatch, nullptr);
    EXPECT_TRUE(notices.empty()); // the initial colour is not announced
    PackedRGB color = 0;
    char title[32];
    ASSERT_TRUE(GetSwatchState(swatchWindow, &color, title, sizeof title));
    EXPECT_EQ(color, 0x00102030u);
    EXPECT_STREQ(title, "Text color");

    ASSERT_TRUE(TempoPickSwatchColor(swatchWindow, 0x00AABBCC, TRUE));
    Pump();
    // Swatch notifications carry the interface pointer in lParam, as the spinner's do.
    const LPARAM self = reinterpret_cast<LPARAM>(swatch);
    const std::vector<Notice> accepted = {{WM_COLOR_BUTTONDOWN, 22, 0, self, 0.0},
                                          {WM_COLOR_CHANGE, 22, 1, self, 0.0},
                                          {WM_COLOR_BUTTONUP, 22, 1, self, 0.0}};
    EXPECT_EQ(notices, accepted);
    EXPECT_EQ(swatch->GetColor(), 0x00AABBCCu);

    notices.clear();
    TempoPickSwatchColor(swatchWindow, 0x00010203, FALSE);
    Pump();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[2].message, WM_COLOR_BUTTONUP);
    EXPECT_EQ(notices[2].high, 0);
    EXPECT_EQ(swatch->GetColor(), 0x00AABBCCu);

    // The second argument asks for a notification, as in the spinner's SetValue. The top byte, FF
    // here, is dropped before the colour is stored.
    swatch->SetColor(0xFF123456, 1); // bits 24-31 stay zero
    EXPECT_EQ(swatch->GetColor(), 0x00123456u);
    EXPECT_EQ(notices.back().message, WM_COLOR_CHANGE);
    // The fixture doesn't know of this interface, so the test gives it back.
    ReleaseIColorSwatch(swatch);
}

// A getter answers null for a window of another class, and the Tempo functions answer FALSE.
// Releasing null is accepted, so callers may release what they got without checking it.
TEST_F(CustomControlsTest, EachClassGivesOnlyItsOwnInterface) {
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

// Getting the interface twice gives the same object, and each get is paired with a release: one at
// the end of this test, the other in TearDown. The object must therefore survive both its window
// and the first release.
TEST_F(CustomControlsTest, AnInterfaceHeldPastItsWindowStillAnswers) {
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

// Brackets are off to begin with, and setting them can be undone.
TEST_F(CustomControlsTest, KeyBracketsGoOnAndOff) {
    EXPECT_EQ(spinner->IsKeyBracketsOn(), 0);
    spinner->SetKeyBrackets(1);
    EXPECT_EQ(spinner->IsKeyBracketsOn(), 1);
    spinner->SetKeyBrackets(0);
    EXPECT_EQ(spinner->IsKeyBracketsOn(), 0);
}

} // namespace
