// The font dialog as a window, driven through the automation hook as a
// person would drive it: clicks on the items of its lists, its boxes and its
// buttons.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <tempowin/automation.h>
#include <tempowin/comdlg.h>

namespace {

using Step = std::function<void(HWND dialog)>;

// Ids for GetDlgItem, which must agree with the dialog's own. The first three belong to controls
// that are sent list box messages here.
constexpr int kFamilies = 1136;
constexpr int kStyles = 1137;
constexpr int kSizes = 1138;
constexpr int kColors = 1139;
constexpr int kStrikeOut = 1040;
constexpr int kUnderline = 1041;

LOGFONTA Arial() {
    LOGFONTA f{};
    f.lfHeight = -13;
    f.lfWeight = FW_NORMAL;
    std::strcpy(f.lfFaceName, "Arial");
    return f;
}

// Leaving CF_EFFECTS out of the flags asks for a dialog without the effect controls, as the last
// test does.
CHOOSEFONTA Request(LOGFONTA* font,
                    DWORD flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS) {
    CHOOSEFONTA c{};
    c.lStructSize = sizeof c;
    c.lpLogFont = font;
    c.Flags = flags;
    return c;
}

// LB_GETTEXT isn't told the buffer's size, so an item must fit in 63 characters and its
// terminator. The buffer starts zeroed, so a call that writes nothing yields an empty string.
std::string ItemText(HWND list, LRESULT i) {
    char text[64] = {};
    SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
    return text;
}

std::string Selected(HWND dialog, int id) {
    HWND list = GetDlgItem(dialog, id);
    return ItemText(list, SendMessageA(list, LB_GETCURSEL, 0, 0));
}

// A click on the item with this text, scrolled into view first as a person
// scrolls to it.
void ClickItem(HWND dialog, int id, const char* text) {
    HWND list = GetDlgItem(dialog, id);
    // Starting after index -1 searches the list from its top, and the whole text has to match, not
    // just its beginning.
    const LRESULT i =
        SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text));
    // An ASSERT returns from this function alone; the step and the test that called it go on.
    ASSERT_NE(i, LB_ERR) << text;
    SendMessageA(list, LB_SETTOPINDEX, WPARAM(i), 0);
    RECT r;
    SendMessageA(list, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    // The middle of the item in the list's own client coordinates, which is what mouse messages
    // carry. Top 20 and bottom 36 give y = 28.
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // Posted, not sent: the click takes effect once the dialog's message loop fetches it, after
    // the step has returned. Anything that depends on the new selection therefore belongs in a
    // later step.
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(list, WM_LBUTTONUP, 0, at);
}

// Runs ChooseFontA with the window answered step by step.
BOOL ChooseWith(CHOOSEFONTA& choose, std::vector<Step> steps) {
    size_t next = 0;
    tempowin::ScopedAutomation automation([&](HWND dialog, UINT) {
        if (next < steps.size()) {
            steps[next++](dialog);
        }
        return true;
    });
    const BOOL result = ChooseFontA(&choose);
    EXPECT_EQ(next, steps.size()) << "the dialog ended before its last step";
    return result;
}

TEST(FontDialog, OpensOnTheRequestedFontAndOkWithoutChangesKeepsItsEveryPart) {
    LOGFONTA font = Arial();
    // A character set other than the zero that Arial() leaves, so the test can see it come through
    // unchanged.
    font.lfCharSet = 238;
    CHOOSEFONTA choose = Request(&font);
    std::string family, style, size;
    // The selections are read inside the step, since the lists exist only while the dialog is
    // open, and before the click on OK that ends it.
    ASSERT_EQ(ChooseWith(choose, {[&](HWND d) {
                             family = Selected(d, kFamilies);
                             style = Selected(d, kStyles);
                             size = Selected(d, kSizes);
                             TempoClick(GetDlgItem(d, IDOK));
                         }}),
              TRUE);
    // "Arial" is drawn by its metric twin, which the list shows.
    EXPECT_EQ(family, "Liberation Sans");
    EXPECT_EQ(style, "Regular");
    EXPECT_EQ(size, "10");
    // The name in the LOGFONT stays as requested, although the list showed another family for it.
    EXPECT_STREQ(font.lfFaceName, "Arial");
    EXPECT_EQ(font.lfHeight, -13);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_EQ(font.lfCharSet, 238);
    // In tenths of a point 9.75 is 97.5, which is rounded up to 98.
    EXPECT_EQ(choose.iPointSize, 98); // 13 pixels are 9.75 points, shown as 10
}

TEST(FontDialog, ChoosesTheFamilyStyleSizeAndEffectsThatWereClicked) {
    LOGFONTA font = Arial();
    CHOOSEFONTA choose = Request(&font);
    // Each click has its own step, because ClickItem merely posts its messages and the dialog
    // needs a turn to handle them before the next one.
    ASSERT_EQ(ChooseWith(choose, {[](HWND d) { ClickItem(d, kFamilies, "Liberation Serif"); },
                                  [](HWND d) { ClickItem(d, kStyles, "Bold Italic"); },
                                  [](HWND d) { ClickItem(d, kSizes, "24"); },
                                  [](HWND d) { TempoClick(GetDlgItem(d, kUnderline)); },
                                  [](HWND d) {
                                      // The colour list: down from Black to Maroon.
                                      SetFocus(GetDlgItem(d, kColors));
                                      TempoPressKey(d, VK_DOWN);
                                  },
                                  [](HWND d) { TempoClick(GetDlgItem(d, IDOK)); }}),
              TRUE);
    EXPECT_STREQ(font.lfFaceName, "Liberation Serif");
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_EQ(font.lfItalic, 1);
    // 24 points at 96 pixels per inch are 24 * 96 / 72 = 32 pixels; the minus sign marks a
    // character height rather than a cell height.
    EXPECT_EQ(font.lfHeight, -32);
    EXPECT_EQ(font.lfUnderline, 1);
    EXPECT_EQ(font.lfStrikeOut, 0);
    EXPECT_EQ(choose.iPointSize, 240);
    EXPECT_EQ(choose.rgbColors, RGB(128, 0, 0));
    EXPECT_EQ(choose.nFontType, SCREEN_FONTTYPE | BOLD_FONTTYPE | ITALIC_FONTTYPE);
}

TEST(FontDialog, AnotherFamilyKeepsTheNearestStyle) {
    LOGFONTA font = Arial();
    // Bold from the start, so a fall back to Regular after the change of family would show.
    font.lfWeight = FW_BOLD;
    CHOOSEFONTA choose = Request(&font);
    std::string style;
    ASSERT_EQ(ChooseWith(choose, {[](HWND d) { ClickItem(d, kFamilies, "DejaVu Serif"); },
                                  [&](HWND d) {
                                      // Read one step after the click on the family, when the
                                      // posted click has been handled.
                                      style = Selected(d, kStyles);
                                      TempoClick(GetDlgItem(d, IDOK));
                                  }}),
              TRUE);
    EXPECT_EQ(style, "Bold");
    EXPECT_STREQ(font.lfFaceName, "DejaVu Serif");
    EXPECT_EQ(font.lfWeight, FW_BOLD);
}

TEST(FontDialog, CancelAndEscapeLeaveTheFontByteForByte) {
    // Three ways out of the dialog, each tried on a fresh font and request so that no round can
    // hide what an earlier one changed.
    for (const Step& close : std::vector<Step>{[](HWND d) { TempoClick(GetDlgItem(d, IDCANCEL)); },
                                               [](HWND d) { TempoPressKey(d, VK_ESCAPE); },
                                               [](HWND d) { TempoPressCloseBox(d); }}) {
        const LOGFONTA original = Arial();
        LOGFONTA font = original;
        CHOOSEFONTA choose = Request(&font);
        EXPECT_EQ(
            ChooseWith(choose, {[](HWND d) { ClickItem(d, kFamilies, "Liberation Mono"); }, close}),
            FALSE);
        // No error, which together with FALSE means that the user cancelled.
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(std::memcmp(&font, &original, sizeof font), 0);
    }
}

TEST(FontDialog, OffersEffectsOnlyWhenAskedFor) {
    LOGFONTA font = Arial();
    CHOOSEFONTA choose = Request(&font, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT);
    // Starts as true, so the test also fails if the step never runs.
    bool shown = true;
    ChooseWith(choose, {[&](HWND d) {
                   // Either control being visible counts as offering effects. A hidden control and
                   // one that doesn't exist both count as not shown.
                   shown = IsWindowVisible(GetDlgItem(d, kStrikeOut)) ||
                           IsWindowVisible(GetDlgItem(d, kColors));
                   TempoClick(GetDlgItem(d, IDOK));
               }});
    EXPECT_FALSE(shown);
}

} // namespace
