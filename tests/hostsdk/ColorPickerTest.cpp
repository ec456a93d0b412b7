// The colour picker a swatch opens: its colour arithmetic, and the picker
// driven through the automation hook as a person clicks and types in it.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <tempowin/automation.h>

#include "host/ControlInterfaces.h"
#include "hostsdk/ColorPicker.h"
#include "hostsdk/ColorPickerIds.h"
#include <tempohost/CustomControls.h>

namespace {

using hostsdk::Hsv;
using hostsdk::Rgb;

// Hue is in degrees, saturation and value in percent, all rounded. For (51, 153, 102) green is
// largest and the spread is 102: hue 120 + 60 * 51 / 102 = 150, saturation 102 / 153 = 67, value
// 153 / 255 = 60.
TEST(ColorPicker, HueSaturationAndValueOfColours) {
    const struct {
        Rgb rgb;
        Hsv hsv;
    } cases[] = {
        {{255, 0, 0}, {0, 100, 100}},   {{0, 255, 0}, {120, 100, 100}},
        {{0, 0, 255}, {240, 100, 100}}, {{255, 0, 255}, {300, 100, 100}},
        {{255, 255, 255}, {0, 0, 100}}, {{0, 0, 0}, {0, 0, 0}},
        {{128, 64, 0}, {30, 100, 50}},  {{51, 153, 102}, {150, 67, 60}},
    };
    for (const auto& c : cases) {
        const Hsv h = hostsdk::HsvOf(c.rgb);
        EXPECT_EQ(h.h, c.hsv.h) << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b;
        EXPECT_EQ(h.s, c.hsv.s) << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b;
        EXPECT_EQ(h.v, c.hsv.v) << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b;
    }
    // Full saturation and value come back exactly.
    for (const Rgb pure : {Rgb{255, 0, 0}, Rgb{0, 255, 255}, Rgb{255, 255, 0}}) {
        // Other colours need not survive the trip, since whole percents are coarser than bytes:
        // 128 has value 50, and half of 255 is 127.5.
        const Rgb back = hostsdk::RgbOf(hostsdk::HsvOf(pure));
        EXPECT_EQ(hostsdk::Packed(back), hostsdk::Packed(pure));
    }
    EXPECT_EQ(hostsdk::Packed(hostsdk::RgbOf(Hsv{360, 100, 100})), 0x0000FFu); // 360 is 0
}

TEST(ColorPicker, ThePaletteRunsFromTintsToShadesBesideAGreyScale) {
    using hostsdk::kPaletteColumns;
    // Cells are numbered row by row, so row * kPaletteColumns + column. The last column is the
    // grey scale, from white in the top row to black in the bottom one.
    EXPECT_EQ(hostsdk::PaletteColor(2 * kPaletteColumns), 0x0000FFu);     // pure red, PackedRGB
    EXPECT_EQ(hostsdk::PaletteColor(2 * kPaletteColumns + 5), 0xFF0000u); // pure blue
    EXPECT_EQ(hostsdk::PaletteColor(kPaletteColumns - 1), 0xFFFFFFu);
    EXPECT_EQ(hostsdk::PaletteColor(hostsdk::kPaletteRows * kPaletteColumns - 1), 0u);
}

struct Notice {
    UINT message;
    WORD high;
    PackedRGB color; // the swatch's colour as the parent sees it then
    friend bool operator==(const Notice&, const Notice&) = default;
};

// Kept outside the fixture because a window procedure is a plain callback with no fixture to write
// to. SetUp clears the list for the next test.
std::vector<Notice> notices;
IColorSwatch* heard = nullptr;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COLOR_CHANGE || msg == WM_COLOR_BUTTONDOWN || msg == WM_COLOR_BUTTONUP) {
        heard = reinterpret_cast<IColorSwatch*>(lParam);
        // The colour is read while the message is being handled; by the end of the test the swatch
        // may hold another one.
        notices.push_back({msg, HIWORD(wParam), heard->GetColor()});
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class PickerTest : public testing::Test {
protected:
    void SetUp() override {
        InitCustomControls(nullptr);
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "PickerTestParent";
        // Later tests register the same name again. That call fails, but the class from the first
        // test is still there, so the result is not checked.
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, "PickerTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
        swatchWindow = CreateWindowExA(0, "ColorSwatch", "", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20,
                                       parent, reinterpret_cast<HMENU>(1013), nullptr, nullptr);
        swatch = GetIColorSwatch(swatchWindow, 0x00336699, "Text color");
        // Drops anything heard while the windows were being set up, so a test's list starts with
        // its own first notice.
        notices.clear();
    }
    void TearDown() override {
        // The swatch goes first, because destroying the parent also destroys the child window it
        // belongs to.
        ReleaseIColorSwatch(swatch);
        DestroyWindow(parent);
    }
    // Clicks the swatch and answers the picker it opens, one step an idle moment.
    void Pick(std::vector<std::function<void(HWND)>> steps) {
        size_t next = 0;
        // The hook refers to steps and next, which outlive it in this function. The last step has
        // to close the picker; after that step further calls do nothing.
        tempowin::ScopedAutomation automation([&](HWND picker, UINT) {
            if (next < steps.size()) {
                // next moves on before the step runs, so a step that brings the hook round again
                // does not start itself twice.
                steps[next++](picker);
            }
            return true;
        });
        TempoClick(swatchWindow);
        MSG msg;
        // Delivers what is still queued, so late notices are in the list before the test compares
        // it.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
        // Fewer steps mean that the picker closed early or did not open.
        EXPECT_EQ(next, steps.size());
    }

    HWND parent = nullptr;
    HWND swatchWindow = nullptr;
    IColorSwatch* swatch = nullptr;
};

void ClickCell(HWND picker, int index) {
    HWND grid = GetDlgItem(picker, IDC_PICKER_GRID);
    RECT r;
    GetClientRect(grid, &r);
    const int column = index % hostsdk::kPaletteColumns;
    const int row = index / hostsdk::kPaletteColumns;
    // Aims at the middle of the cell: with 10 columns over 200 pixels, column 2 gives 5 * 200 / 20
    // = 50, halfway between 40 and 60. Multiplying before dividing keeps the integer result
    // accurate.
    const LPARAM at = MAKELPARAM((2 * column + 1) * r.right / (2 * hostsdk::kPaletteColumns),
                                 (2 * row + 1) * r.bottom / (2 * hostsdk::kPaletteRows));
    // Posted, so the grid handles the click after this step has returned; pressing OK therefore
    // belongs in a later step.
    PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(grid, WM_LBUTTONUP, 0, at);
}

TEST_F(PickerTest, AClickedColourIsHeardAtOnceAndOkKeepsIt) {
    std::string title;
    Pick({[&](HWND p) {
              char text[64];
              GetWindowTextA(p, text, sizeof text);
              title = text;
              ClickCell(p, 2 * hostsdk::kPaletteColumns); // red
          },
          [](HWND p) { TempoClick(GetDlgItem(p, IDOK)); }});
    EXPECT_EQ(title, "Text color");
    // The press still carries the old colour and the change already the new one. The 1 in the
    // release tells the parent that the colour was accepted.
    const std::vector<Notice> expected = {{WM_COLOR_BUTTONDOWN, 0, 0x00336699},
                                          {WM_COLOR_CHANGE, 1, 0x000000FF},
                                          {WM_COLOR_BUTTONUP, 1, 0x000000FF}};
    EXPECT_EQ(notices, expected);
    EXPECT_EQ(heard, swatch);
    EXPECT_EQ(swatch->GetColor(), 0x000000FFu);
}

TEST_F(PickerTest, TypedValuesChangeTheColourAndCancelPutsTheOldOneBackUnannounced) {
    PackedRGB live = 0;
    Pick({[](HWND p) { TempoSetEditText(GetDlgItem(p, IDC_PICKER_RED_EDIT), "17"); },
          [](HWND p) { TempoSetEditText(GetDlgItem(p, IDC_PICKER_VAL_EDIT), "100"); },
          [&](HWND p) {
              // Read before Cancel, which puts the old colour back.
              live = swatch->GetColor();
              TempoClick(GetDlgItem(p, IDCANCEL));
          }});
    // 0x336699 is red 0x99, green 0x66, blue 0x33: red 17 first, then the
    // value raised to full, which scales all three.
    ASSERT_GE(notices.size(), 4u);
    // Red is the low byte of a PackedRGB, so typing 17 turns 0x99 into 0x11 and leaves green and
    // blue.
    EXPECT_EQ(notices[1], (Notice{WM_COLOR_CHANGE, 1, 0x00336611}));
    // The expected colour goes through the same whole-number HSV as the picker, so its rounding is
    // part of the expectation.
    Hsv raised = hostsdk::HsvOf(Rgb{17, 0x66, 0x33});
    raised.v = 100;
    EXPECT_EQ(live, hostsdk::Packed(hostsdk::RgbOf(raised)));
    // Cancel releases with 0, and the old colour is already back when the parent hears it.
    EXPECT_EQ(notices.back(), (Notice{WM_COLOR_BUTTONUP, 0, 0x00336699}));
    EXPECT_EQ(notices[notices.size() - 2].message, WM_COLOR_CHANGE); // no notice of the restore
    EXPECT_EQ(swatch->GetColor(), 0x00336699u);
}

} // namespace
