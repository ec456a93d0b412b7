// The setup dialog as a person would see it: every control painted at its
// place, showing the values the dialog holds.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <vector>

#include <tempowin/automation.h>
#include <tempowin/snapshot.h>

#include "filter/TimecodeFilter.h"
#include "host/ControlInterfaces.h"
#include "plugin/Exports.h"
#include "ui/resource.h"
#include "win32/ModuleHandles.h"

#include <tempohost/CustomControls.h>
#include <tempohost/Hold.h>
#include <tempohost/Interface.h>

namespace {

using tempowin::ScopedAutomation;
using tempowin::SnapshotImage;

uint32_t Rgb(COLORREF c) {
    // A COLORREF keeps red in its low byte, while the snapshot's pixels are compared as 0xRRGGBB,
    // so red and blue trade places: 0x00336699 becomes 0x996633.
    return (c & 0xFF) << 16 | (c >> 8 & 0xFF) << 8 | (c >> 16 & 0xFF);
}

// A picture and where each control lies in it.
struct Picture {
    SnapshotImage image;
    std::vector<std::pair<int, RECT>> controls; // id and rectangle

    // An id that isn't in the picture gives an empty rectangle, for which Pixels returns nothing
    // and Has returns false.
    RECT Of(int id) const {
        for (const auto& [i, r] : controls) {
            if (i == id) {
                return r;
            }
        }
        return RECT{};
    }
    // Goes row by row and leaves out right and bottom, as a RECT does. Two results can be compared
    // pixel for pixel when they come from the same rectangle.
    std::vector<uint32_t> Pixels(const RECT& r) const {
        std::vector<uint32_t> out;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                out.push_back(image.At(x, y));
            }
        }
        return out;
    }
    bool Has(const RECT& r, uint32_t color) const {
        for (uint32_t p : Pixels(r)) {
            if (p == color) {
                return true;
            }
        }
        return false;
    }
};

Picture Take(HWND dialog) {
    Picture p;
    EXPECT_TRUE(tempowin::SnapshotWindow(dialog, p.image));
    RECT frame;
    GetWindowRect(dialog, &frame);
    // Walks the dialog's direct children; windows nested inside a control get no entry of their
    // own.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(c, &r);
        // Turns screen coordinates into offsets from the window's outer corner, where the image
        // begins. With the dialog at 100,50 a control at 110,80 lands at 10,30.
        OffsetRect(&r, -frame.left, -frame.top);
        p.controls.push_back({GetDlgCtrlID(c), r});
    }
    return p;
}

class SetupSnapshotTest : public testing::Test {
protected:
    void SetUp() override {
        HINSTANCE instance = testing_support::MainProgramHandle();
        DllMain(instance, DLL_PROCESS_ATTACH, nullptr);
        theHostHold.CancelAll();
        GetHostInterface()->SetTime(0);
    }
    // The hold is emptied while the module is still attached; detaching comes last, mirroring
    // SetUp, where attaching comes first.
    void TearDown() override {
        theHostHold.CancelAll();
        theHostHold.ClearHistory();
        DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
    }
    // Opens the dialog and runs one step for each call of the hook, then clicks Cancel so that
    // ShowControl can return. Steps work on the live dialog, so whatever a test wants to check
    // later must be copied out by then.
    void Run(std::vector<std::function<void(HWND)>> steps) {
        size_t next = 0;
        ScopedAutomation automation([&](HWND dialog, UINT) {
            if (next < steps.size()) {
                // The index moves on before the step runs, so a hook call made from inside a step
                // would get the following step, not the same one again.
                steps[next++](dialog);
            } else {
                TempoClick(GetDlgItem(dialog, IDCANCEL));
            }
            return true;
        });
        filter.ShowControl(nullptr);
        // Fails if the dialog closed before every step had its turn.
        EXPECT_EQ(next, steps.size());
    }
    TimecodeFilter filter;
};

TEST_F(SetupSnapshotTest, EveryControlIsPaintedAtItsPlace) {
    // Static, so the lambda can fill it without a capture.
    static Picture picture;
    Run({[](HWND d) { picture = Take(d); }});
    // Counts every direct child, so adding or removing a control in the dialog changes this
    // number.
    ASSERT_EQ(picture.controls.size(), 39u);
    const uint32_t face = Rgb(GetSysColor(COLOR_3DFACE));
    for (const auto& [id, r] : picture.controls) {
        ASSERT_GT(r.right, r.left) << id;
        // Pixels reads as far as right and bottom, so both are checked against the image before
        // the loop below.
        ASSERT_LE(r.right, picture.image.width) << id;
        ASSERT_LE(r.bottom, picture.image.height) << id;
        // One pixel that differs from the dialog's face colour is enough; a rectangle of pure face
        // colour counts as unpainted.
        bool drawn = false;
        for (uint32_t p : picture.Pixels(r)) {
            drawn = drawn || p != face;
        }
        EXPECT_TRUE(drawn) << "control " << id << " at " << r.left << "," << r.top;
    }
}

TEST_F(SetupSnapshotTest, SwatchesShowTheirColoursAndEditsTheirValues) {
    static Picture before, after, back;
    Run({[](HWND d) { before = Take(d); },
         [](HWND d) { TempoPickSwatchColor(GetDlgItem(d, IDC_TEXT_SWATCH), 0x00336699, TRUE); },
         [](HWND d) { TempoSetEditText(GetDlgItem(d, IDC_HOURS_EDIT), "12"); },
         [](HWND d) { after = Take(d); },
         [](HWND d) { TempoSetEditText(GetDlgItem(d, IDC_HOURS_EDIT), "0"); },
         [](HWND d) { back = Take(d); }});
    RECT swatch = after.Of(IDC_TEXT_SWATCH);
    // Takes 3 pixels off each side, so the swatch's edge is left out and every pixel that remains
    // must have the picked colour.
    InflateRect(&swatch, -3, -3);
    for (uint32_t p : after.Pixels(swatch)) {
        ASSERT_EQ(p, 0x996633u);
    }
    RECT blackSwatch = before.Of(IDC_TEXT_SWATCH);
    InflateRect(&blackSwatch, -3, -3);
    EXPECT_TRUE(before.Has(blackSwatch, 0x000000u));
    RECT white = before.Of(IDC_BACK_SWATCH);
    InflateRect(&white, -3, -3);
    EXPECT_TRUE(before.Has(white, 0xFFFFFFu));

    const RECT hours = before.Of(IDC_HOURS_EDIT);
    EXPECT_TRUE(before.Has(hours, Rgb(GetSysColor(COLOR_WINDOWTEXT)))); // "0" is drawn
    EXPECT_NE(after.Pixels(hours), before.Pixels(hours));               // "12" differs
    EXPECT_EQ(back.Pixels(hours), before.Pixels(hours));                // "0" again
}

TEST_F(SetupSnapshotTest, AKeyIndicatorFramesItsSpinnerInRed) {
    static Picture off, on;
    Run({[](HWND d) { off = Take(d); },
         [this](HWND d) {
             // Marks the first position spinner and takes the picture in the same step. The
             // earlier picture shows that the red wasn't there before, and the Y spinner shows
             // that it stays with the marked one.
             filter.positionSpinners[0]->SetKeyBrackets(1);
             on = Take(d);
         }});
    const RECT x = on.Of(IDC_X_SPIN);
    EXPECT_FALSE(off.Has(x, 0xFF0000u));
    EXPECT_TRUE(on.Has(x, 0xFF0000u));
    EXPECT_FALSE(on.Has(on.Of(IDC_Y_SPIN), 0xFF0000u));
}

} // namespace
