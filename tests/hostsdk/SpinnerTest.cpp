// The spinner (hostsdk/Spinner.cpp): clicks, drags, limits, values and key brackets.
#include "ControlsFixture.h"

namespace {

using namespace controlstest;

class SpinnerTest : public ControlsTest {};

TEST_F(SpinnerTest, ADragAnnouncesPressEachValueAndAnAcceptingRelease) {
    spinner->SetLimits(0, 59, 0);
    spinner->SetValue(10, 0);
    ASSERT_TRUE(TempoSpinnerDrag(spinnerWindow, 3, TRUE));
    Pump();
    const LPARAM self = SpinnerParam();
    // Three steps up from 10 give 11, 12 and 13, each announced with the value reached. The third
    // field is 0 for the press and 1 for the changes and for a release that accepts the drag.
    const std::vector<Notice> expected = {
        {WM_SPINNER_BUTTONDOWN, 20, 0, self, 0.0}, {WM_SPINNER_CHANGE, 20, 1, self, 11.0},
        {WM_SPINNER_CHANGE, 20, 1, self, 12.0},    {WM_SPINNER_CHANGE, 20, 1, self, 13.0},
        {WM_SPINNER_BUTTONUP, 20, 1, self, 13.0},
    };
    EXPECT_EQ(notices, expected);
    EXPECT_EQ(spinner->GetIVal(), 13);
}

TEST_F(SpinnerTest, ADragStopsAtTheLimitsAndSaysNothingWhileItStays) {
    spinner->SetLimits(0, 59, 0);
    spinner->SetValue(57, 0);
    // Five steps from 57 would reach 62, but only 58 and 59 are real changes; the steps spent at
    // the limit send nothing.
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
    // Press, 1, 0 and release: the lower limit swallows the remaining three steps in the same way.
    EXPECT_EQ(notices.size(), 4u);
}

TEST_F(SpinnerTest, ACancelledDragPutsTheValueBackAndReleasesWithAZeroHighWord) {
    spinner->SetLimits(-100, 100, 0);
    spinner->SetValue(5, 0);
    // Linked so that the test can see the edit's text go back along with the value.
    spinner->LinkToEdit(editWindow, EDITTYPE_INT);
    TempoSpinnerDrag(spinnerWindow, 4, FALSE);
    Pump();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().message, WM_SPINNER_BUTTONUP);
    // The zero is how a listener tells a cancelled drag from an accepted one, whose release
    // carries 1.
    EXPECT_EQ(notices.back().high, 0);
    EXPECT_EQ(spinner->GetIVal(), 5);
    EXPECT_EQ(TextOf(editWindow), "5");
    SpinnerState state;
    ASSERT_TRUE(GetSpinnerState(spinnerWindow, &state));
    EXPECT_FALSE(state.dragging);
    // A capture left behind would keep sending the mouse to the spinner after the drag is over.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SpinnerTest, AFractionalSpinnerStepsByTenthsAndItsEditShowsTheShortestText) {
    spinner->SetLimits(0, 9999, 0);
    spinner->SetValue(10.0f, 0);
    spinner->LinkToEdit(editWindow, EDITTYPE_FLOAT);
    EXPECT_EQ(TextOf(editWindow), "10");
    TempoSpinnerDrag(spinnerWindow, 5, TRUE);
    Pump();
    // Five steps of 0.1 from 10. The comparison is exact, so rounding errors must not pile up over
    // the steps.
    EXPECT_EQ(spinner->GetFVal(), 10.5f);
    EXPECT_EQ(TextOf(editWindow), "10.5");
    spinner->SetValue(0.1f, 0);
    // The nearest float to 0.1 is slightly more than 0.1; the edit must show the short text, not
    // the extra digits.
    EXPECT_EQ(TextOf(editWindow), "0.1");
    // Also below the minimum of 0, and still shown as given, since only a drag or limitCurrent
    // applies the limits.
    spinner->SetValue(-1.0e10f, 0);
    EXPECT_EQ(TextOf(editWindow), "-1e+10");
}

TEST_F(SpinnerTest, TheProgramsValuesStandAsGivenAndNotifyOnlyWhenAsked) {
    spinner->SetLimits(0, 59, 0);
    spinner->SetValue(75, 0); // beyond the limits: not forced in
    EXPECT_EQ(spinner->GetIVal(), 75);
    EXPECT_TRUE(notices.empty());
    spinner->SetValue(7, 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, WM_SPINNER_CHANGE);
    // A change made by the program carries 0 here, where one made by a drag carries 1.
    EXPECT_EQ(notices[0].high, 0);

    spinner->SetValue(75, 0);
    spinner->SetLimits(0, 59, 1); // limitCurrent forces the value in
    EXPECT_EQ(spinner->GetIVal(), 59);
    spinner->SetLimits(-1.0e10f, 1.0e10f, 0);
    SpinnerState state;
    ASSERT_TRUE(GetSpinnerState(spinnerWindow, &state));
    // The limits are given as floats and kept as doubles, so the expected values go through float
    // first.
    EXPECT_EQ(state.minimum, double(-1.0e10f));
    EXPECT_EQ(state.maximum, double(1.0e10f));
    EXPECT_FALSE(state.integerLimits);
}

TEST_F(SpinnerTest, IntegerReadsOfFractionalValuesCutTowardZeroAndSaturate) {
    const struct {
        float value;
        int expected;
    } cases[] = {{2.9f, 2}, {-2.9f, -2}, {1.0e10f, 2147483647}, {-1.0e10f, -2147483647 - 1}};
    for (const auto& c : cases) {
        spinner->SetValue(c.value, 0);
        EXPECT_EQ(spinner->GetIVal(), c.expected) << c.value;
    }
}

TEST_F(SpinnerTest, KeyBracketsGoOnAndOff) {
    EXPECT_EQ(spinner->IsKeyBracketsOn(), 0);
    spinner->SetKeyBrackets(1);
    EXPECT_EQ(spinner->IsKeyBracketsOn(), 1);
    spinner->SetKeyBrackets(0);
    EXPECT_EQ(spinner->IsKeyBracketsOn(), 0);
}

TEST_F(SpinnerTest, AClickOnAnArrowStepsOnceAndCtrlStepsTen) {
    spinner->SetLimits(-100, 100, 0);
    RECT client;
    GetClientRect(spinnerWindow, &client);
    // One pixel below the top edge hits the up arrow; near the bottom edge hits the down arrow.
    const LPARAM up = MAKELPARAM(client.right / 2, 1);
    const LPARAM down = MAKELPARAM(client.right / 2, client.bottom - 2);
    const struct {
        LPARAM at;
        WPARAM keys;
        int expected;
    } clicks[] = {{up, 0, 1}, {down, 0, -1}, {up, MK_CONTROL, 10}, {down, MK_CONTROL, -10}};
    const LPARAM self = SpinnerParam();
    for (const auto& c : clicks) {
        // Each click starts from 0 without a notice, so the expected value is the step itself: 1,
        // or 10 with Ctrl.
        spinner->SetValue(0, 0);
        notices.clear();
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

TEST_F(SpinnerTest, ADragWithCtrlMovesTenStepsAPixel) {
    spinner->SetLimits(0.0f, 1000.0f, 0);
    spinner->SetValue(1.0f, 0);
    spinner->LinkToEdit(editWindow, EDITTYPE_FLOAT);
    // Each move counts from the previous position, not from the press. Two pixels up add 0.2, then
    // two more with Ctrl add 2, so 1 becomes 3.2; the release at the same point adds nothing.
    PostMessageA(spinnerWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 10));
    PostMessageA(spinnerWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 8));              // 0.2
    PostMessageA(spinnerWindow, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(3, 6)); // 2
    PostMessageA(spinnerWindow, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(3, 6));
    Pump();
    EXPECT_EQ(spinner->GetFVal(), 3.2f);
    EXPECT_EQ(notices.back().message, WM_SPINNER_BUTTONUP);
}

TEST_F(SpinnerTest, TheEndOfAPressAsksForARepaintOfItsArrows) {
    spinner->SetLimits(0, 59, 0);
    PostMessageA(spinnerWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 10));
    PostMessageA(spinnerWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 8));
    Pump(); // painted while pressed
    // Clears any paint still pending, so that an update region found below can only come from the
    // release.
    ValidateRect(spinnerWindow, nullptr);
    PostMessageA(spinnerWindow, WM_LBUTTONUP, 0, MAKELPARAM(3, 8));
    MSG msg;
    // Takes out and dispatches the release alone. Pumping everything would also handle the paint
    // and empty the update region before it could be checked.
    ASSERT_TRUE(PeekMessageA(&msg, spinnerWindow, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
    DispatchMessageA(&msg);
    // The pushed-in arrow is to be drawn out again, whatever else repaints.
    EXPECT_TRUE(GetUpdateRect(spinnerWindow, nullptr, FALSE));
}

} // namespace
