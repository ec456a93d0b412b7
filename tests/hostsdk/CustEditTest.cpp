// The custom edit (hostsdk/CustEdit.cpp): typing at the caret, clicks, confirming, and the
// numbers it hands to a linked spinner.
#include "ControlsFixture.h"

namespace {

using namespace controlstest;

class CustEditTest : public ControlsTest {};

// 75 lies past the upper limit of 59, so the spinner takes 59 and the edit's text is rewritten to
// match. The spinner's change arrives before the edit's confirmation, which means a parent
// handling WM_CUSTEDIT_ENTER can already read the new value.
TEST_F(CustEditTest, ANumberConfirmedInALinkedEditSetsTheSpinnerWithinItsLimits) {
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

TEST_F(CustEditTest, TextThatIsNoNumberGoesBackToTheSpinnersValue) {
    spinner->SetLimits(0, 59, 0);
    spinner->SetValue(3, 0);
    spinner->LinkToEdit(editWindow, EDITTYPE_INT);
    // "12x" begins with a number, and "nan" and "inf" are texts that strtod would accept; all of
    // them must be refused. The single notice is the edit's own, as the spinner stays at 3 and has
    // no change to tell.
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

// Blanks around a number are ignored, and 1e11 is cut to the upper limit of 1e10.
TEST_F(CustEditTest, AFractionalEditTakesDecimalsAndAWholeOneRounds) {
    spinner->SetLimits(-1.0e10f, 1.0e10f, 0);
    spinner->LinkToEdit(editWindow, EDITTYPE_FLOAT);
    TempoSetEditText(editWindow, " 2.25 ");
    Pump();
    EXPECT_EQ(spinner->GetFVal(), 2.25f);
    TempoSetEditText(editWindow, "1e11");
    Pump();
    EXPECT_EQ(spinner->GetFVal(), 1.0e10f);

    // Linking the same edit again changes how its text is read: as EDITTYPE_INT, -7.6 rounds to -8
    // instead of being cut to -7.
    spinner->LinkToEdit(editWindow, EDITTYPE_INT);
    TempoSetEditText(editWindow, "-7.6");
    Pump();
    EXPECT_EQ(spinner->GetIVal(), -8);
    TempoSetEditText(editWindow, "5e9"); // within the float limits, beyond an int
    Pump();
    EXPECT_EQ(spinner->GetIVal(), 2147483647);
}

TEST_F(CustEditTest, APlainEditKeepsItsTextAndConfirmsOnEnter) {
    edit->SetText("Frame ");
    EXPECT_EQ(TextOf(editWindow), "Frame ");
    TempoSetEditText(editWindow, "Take 5");
    Pump();
    // The one notice comes from TempoSetEditText; SetText before it changed the text silently.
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

// SetText leaves the caret behind the last character, so the backspace takes the b and the c lands
// after the a.
TEST_F(CustEditTest, BackspaceAndTypingWorkAtTheEndOfTheText) {
    edit->SetText("ab");
    PostMessageA(editWindow, WM_CHAR, VK_BACK, 1);
    PostMessageA(editWindow, WM_CHAR, 'c', 1);
    Pump();
    EXPECT_EQ(TextOf(editWindow), "ac");
}

// SetFocus delivers its focus messages before it returns, so the confirmation can be checked
// without a Pump. The typed x is posted, though, and has to be pumped before the focus moves on,
// or the field would still be unchanged.
TEST_F(CustEditTest, LeavingAChangedFieldConfirmsItAndLeavingAnUnchangedOneDoesNot) {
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

TEST_F(CustEditTest, EditingKeysWorkAtTheCaret) {
    edit->SetText("1234");
    SetFocus(editWindow); // selects the whole text
    const auto key = [&](WPARAM k) { PostMessageA(editWindow, WM_KEYDOWN, k, 1); };
    // The BYTE cast keeps a negative char from being sign-extended into a huge WPARAM.
    const auto type = [&](char c) { PostMessageA(editWindow, WM_CHAR, BYTE(c), 1); };
    // Home has to drop the selection, or the a would replace the whole text. The text goes a1234,
    // then a1234z; two steps left put the caret between 3 and 4, and removing both leaves a12z.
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

TEST_F(CustEditTest, AClickPutsTheCaretWhereItPointsAndADoubleClickTakesTheWord) {
    edit->SetText("12 34");
    RECT client;
    GetClientRect(editWindow, &client);
    // Two pixels inside the right edge, which puts the caret behind the last character, so the 5
    // is appended.
    const LPARAM end = MAKELPARAM(client.right - 2, client.bottom / 2);
    PostMessageA(editWindow, WM_LBUTTONDOWN, MK_LBUTTON, end);
    PostMessageA(editWindow, WM_LBUTTONUP, 0, end);
    PostMessageA(editWindow, WM_CHAR, '5', 1);
    Pump();
    EXPECT_EQ(TextOf(editWindow), "12 345");
    // Near the left edge, inside the first word. The double click selects 12 without the blank
    // after it, so typing 9 gives "9 345".
    const LPARAM start = MAKELPARAM(4, client.bottom / 2);
    PostMessageA(editWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, start);
    PostMessageA(editWindow, WM_LBUTTONUP, 0, start);
    PostMessageA(editWindow, WM_CHAR, '9', 1);
    Pump();
    EXPECT_EQ(TextOf(editWindow), "9 345");
}

} // namespace
