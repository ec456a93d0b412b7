// The setup dialog, driven through the automation hook as a person would:
// typing into fields, dragging spinners, picking colours and fonts, ticking
// boxes, with the host moving its time and changing tracks underneath.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tempowin/automation.h>
#include <tempowin/comdlg.h>

#include "filter/TimecodeFilter.h"
#include "host/Control.h"
#include "host/ControlInterfaces.h"
#include "host/TrackViewNode.h"
#include "plugin/Exports.h"
#include "render/ColorEncoding.h"
#include "support/HostState.h"
#include "ui/resource.h"
#include "ui/SetupDialog.h"
#include "ui/TrackChangeNotifier.h"
#include "win32/ModuleHandles.h"

#include <tempohost/BitmapManager.h>
#include <tempohost/CustomControls.h>
#include <tempohost/Hold.h>
#include <tempohost/Interface.h>

namespace {

using tempowin::ScopedAutomation;
using tempowin::ScopedFontAnswer;
using Step = std::function<void(HWND dialog)>;

// Drives the setup dialog step by step against a host whose time, tracks and undo history the
// tests can change. The fixture resets the host state and makes a new filter; Run then opens the
// dialog modally and hands it one step at a time, so the effects of a step, posted messages and
// paints included, are seen by the step after it. The tests compare three places that can differ:
// the filter's config record, the animated tracks behind Node(), and what the controls show. Key
// and Track write and read the tracks from outside the dialog.
LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND Item(HWND dialog, int id) {
    return GetDlgItem(dialog, id);
}

// Text beyond 299 characters is cut, which leaves room for the longest prefix of 255.
std::string TextOf(HWND window) {
    char text[300];
    GetWindowTextA(window, text, sizeof text);
    return text;
}

void Press(HWND dialog, int id) {
    TempoClick(Item(dialog, id));
}

// If the control gives no state, the check fails with its id and the zeroed state is returned.
SpinnerState StateOf(HWND dialog, int id) {
    SpinnerState state{};
    EXPECT_TRUE(GetSpinnerState(Item(dialog, id), &state)) << id;
    return state;
}

PackedRGB SwatchColor(HWND dialog, int id) {
    // A packed colour leaves its top byte 0, so this starting value cannot be mistaken for one
    // that was read.
    PackedRGB color = 0xFFFFFFFF;
    EXPECT_TRUE(GetSwatchState(Item(dialog, id), &color, nullptr, 0));
    return color;
}

// Compares the raw records, padding included, which is stricter than field by field: floats of 0
// and -0 count as different.
bool SameBytes(const TimecodeConfig& a, const TimecodeConfig& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class SetupDialogTest : public testing::Test {
protected:
    void SetUp() override {
        HINSTANCE instance = testing_support::MainProgramHandle();
        DllMain(instance, DLL_PROCESS_ATTACH, nullptr);
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainWindowProc;
        wc.lpszClassName = "SetupTestHost";
        RegisterClassA(&wc);
        host = CreateWindowExA(0, "SetupTestHost", "Host", WS_OVERLAPPED | WS_VISIBLE, 100, 50, 900,
                               700, nullptr, nullptr, nullptr, nullptr);
        // The host has to know its main window and have its state reset before the filter is made.
        theHostManager.SetAppWnd(host);
        testsupport::ResetHostState();
        main = GetHostInterface();
        filter = std::make_unique<TimecodeFilter>();
    }
    void TearDown() override {
        // The filter goes first, while the host state and the window it was opened on still exist.
        filter.reset();
        testsupport::ResetHostState();
        theHostManager.SetAppWnd(nullptr);
        DestroyWindow(host);
        DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
    }

    // Runs the dialog; each step acts at one idle moment of its modal loop,
    // when everything the step before posted has been handled and painted.
    int Run(std::vector<Step> steps) {
        size_t next = 0;
        // The event is not looked at: a call uses up the next step whichever dialog is idle, so
        // with the font window open the step gets that window's handle.
        ScopedAutomation automation([&](HWND dialog, UINT) {
            // Once the steps have run out the hook does nothing, so the last step has to end the
            // dialog.
            if (next < steps.size()) {
                steps[next++](dialog);
            }
            return true;
        });
        int result = filter->ShowControl(host);
        // A dialog that closes too soon would leave steps unrun and their checks unmade; this
        // makes that a failure.
        EXPECT_EQ(next, steps.size()) << "the dialog ended before its last step";
        return result;
    }

    // Keys set in the host's animate mode.
    void Key(TrackId id, TimeValue t, const void* value) {
        // Animate mode makes SetValue leave a key at t; it is switched off again so that later
        // edits are made without it.
        main->SetAnimateMode(true);
        filter->Node()->GetController(id)->SetValue(t, const_cast<void*>(value));
        main->SetAnimateMode(false);
    }
    // T has to be the type the track stores, as GetValue writes through an untyped pointer: LONG
    // for the positions, float for size and value, Color for the colours. A mismatch would compile
    // and corrupt the result.
    template <typename T> T Track(TrackId id, TimeValue t) {
        T value{};
        Interval valid = FOREVER();
        filter->Node()->GetController(id)->GetValue(t, &value, valid);
        return value;
    }

    HWND host = nullptr;
    HostInterface* main = nullptr;
    std::unique_ptr<TimecodeFilter> filter;
};

TEST_F(SetupDialogTest, OpeningShowsTheTracksAtTheCurrentTimeAndTheRecordTakesThemOver) {
    // The tests that touch the tracks before the dialog opens call this first.
    filter->FilterUpdate();
    const LONG x = 100, y = -7;
    const Color text(0.5f, 0.25f, 0.3f), back(0.9f, 1.0f, 0.0f);
    const float size = 24.5f, value = 3.25f;
    Key(kTrackX, 320, &x);
    Key(kTrackY, 320, &y);
    Key(kTrackTextColor, 320, &text);
    Key(kTrackBackColor, 320, &back);
    Key(kTrackSize, 320, &size);
    Key(kTrackValue, 320, &value);
    // These settings live only in the record; the values keyed above live in the tracks as well,
    // and the record takes them from there on opening.
    filter->config.startHours = 1;
    filter->config.framesPerSecond = 25;
    std::strcpy(filter->config.prefix, "Take ");
    filter->config.showValue = 1;
    filter->config.useBackground = 0;
    // The keys stand at 320, so the dialog has to open at that time to show them.
    main->SetTime(320);

    static TimecodeConfig atOpening, saved;
    static SpinnerState xs, ys, sizes, values, hours, fps;
    static PackedRGB textShown, backShown;
    static std::string prefixShown, sizeText, caption;
    static UINT showValueBox, backgroundBox;
    static int focusId;
    static RECT box;
    EXPECT_EQ(Run({[&](HWND d) {
                  atOpening = filter->config;
                  // The copy that Cancel restores. It is expected to hold the track values
                  // already, so it is made after the record has taken them over.
                  saved = savedConfig;
                  xs = StateOf(d, IDC_X_SPIN);
                  ys = StateOf(d, IDC_Y_SPIN);
                  sizes = StateOf(d, IDC_SIZE_SPIN);
                  values = StateOf(d, IDC_VALUE_SPIN);
                  hours = StateOf(d, IDC_HOURS_SPIN);
                  fps = StateOf(d, IDC_FPS_SPIN);
                  textShown = SwatchColor(d, IDC_TEXT_SWATCH);
                  backShown = SwatchColor(d, IDC_BACK_SWATCH);
                  prefixShown = TextOf(Item(d, IDC_PREFIX_EDIT));
                  sizeText = TextOf(Item(d, IDC_SIZE_EDIT));
                  caption = TextOf(d);
                  showValueBox = IsDlgButtonChecked(d, IDC_SHOW_VALUE);
                  backgroundBox = IsDlgButtonChecked(d, IDC_USE_BACKGROUND);
                  focusId = GetDlgCtrlID(GetFocus());
                  GetWindowRect(d, &box);
                  Press(d, IDOK);
              }}),
              1);
    EXPECT_EQ(caption, "Tempomark Control");
    EXPECT_EQ(atOpening.posX, 100);
    EXPECT_EQ(atOpening.posY, -7);
    EXPECT_EQ(atOpening.fontSize, 24.5f);
    EXPECT_EQ(atOpening.value, 3.25f);
    // Colours cut to 8 bits a channel: 0.3 * 65535 = 19660.5, whose high byte is 76.
    EXPECT_EQ(atOpening.textColor, Color(0x004C3F7Fu));
    EXPECT_EQ(atOpening.backColor, Color(ColorToPacked(back)));
    EXPECT_TRUE(SameBytes(saved, atOpening));
    EXPECT_EQ(xs.value, 100.0);
    EXPECT_EQ(ys.value, -7.0);
    EXPECT_EQ(sizes.value, 24.5);
    EXPECT_EQ(sizeText, "24.5");
    EXPECT_EQ(values.value, 3.25);
    EXPECT_EQ(hours.value, 1.0);
    EXPECT_EQ(fps.value, 25.0);
    // Packed as 0x00BBGGRR: red 0.5 * 65535 = 32767 is 0x7FFF, high byte 0x7F; green 0.25 gives
    // 0x3F and blue 0.3 gives 0x4C.
    EXPECT_EQ(textShown, 0x004C3F7Fu);
    EXPECT_EQ(backShown, ColorToPacked(back));
    EXPECT_EQ(prefixShown, "Take ");
    EXPECT_EQ(showValueBox, UINT(BST_CHECKED));
    EXPECT_EQ(backgroundBox, UINT(BST_UNCHECKED));
    EXPECT_EQ(focusId, IDC_HOURS_EDIT);
    RECT frame;
    GetWindowRect(host, &frame);
    // With the host at 100 and 900 wide, a dialog 300 wide would start at 100 + (900 - 300) / 2 =
    // 400.
    EXPECT_EQ(box.left, frame.left + (frame.right - frame.left - (box.right - box.left)) / 2);
    EXPECT_EQ(box.top, frame.top + (frame.bottom - frame.top - (box.bottom - box.top)) / 2);
}

TEST_F(SetupDialogTest, EverySpinnerHasItsLimitsItsKindAndItsEdit) {
    struct Expected {
        int spinner;
        int edit;
        double minimum;
        double maximum;
        // Whole limits and a fractional value are separate matters: the size runs from 0 to 9999
        // and may be 24.5, while the positions have float limits and whole values.
        bool integerLimits;
        bool fractional;
    };
    const double big = double(1.0e10f);
    static const Expected table[] = {
        {IDC_HOURS_SPIN, IDC_HOURS_EDIT, 0, 59, true, false},
        {IDC_MINUTES_SPIN, IDC_MINUTES_EDIT, 0, 59, true, false},
        {IDC_SECONDS_SPIN, IDC_SECONDS_EDIT, 0, 59, true, false},
        {IDC_FRAMES_SPIN, IDC_FRAMES_EDIT, 0, 59, true, false},
        {IDC_FPS_SPIN, IDC_FPS_EDIT, 0, 59, true, false},
        {IDC_VALUE_SPIN, IDC_VALUE_EDIT, -big, big, false, true},
        {IDC_SIZE_SPIN, IDC_SIZE_EDIT, 0, 9999, true, true},
        {IDC_X_SPIN, IDC_X_EDIT, -big, big, false, false},
        {IDC_Y_SPIN, IDC_Y_EDIT, -big, big, false, false},
    };
    static std::vector<SpinnerState> states;
    static std::vector<HWND> edits;
    // Static variables outlive the test, so a repeated run would otherwise append to the old
    // entries.
    states.clear();
    edits.clear();
    Run({[](HWND d) {
        for (const Expected& e : table) {
            states.push_back(StateOf(d, e.spinner));
            edits.push_back(Item(d, e.edit));
        }
        Press(d, IDCANCEL);
    }});
    // Checked first, as the states are matched with the table by index.
    ASSERT_EQ(states.size(), std::size(table));
    for (size_t i = 0; i < states.size(); ++i) {
        const Expected& e = table[i];
        EXPECT_EQ(states[i].minimum, e.minimum) << e.spinner;
        EXPECT_EQ(states[i].maximum, e.maximum) << e.spinner;
        EXPECT_EQ(bool(states[i].integerLimits), e.integerLimits) << e.spinner;
        EXPECT_EQ(bool(states[i].fractional), e.fractional) << e.spinner;
        EXPECT_EQ(states[i].edit, edits[i]) << e.spinner;
    }
}

TEST_F(SetupDialogTest, WhatTheUserEntersIsKeptWithinEachSpinnersLimits) {
    struct Entry {
        int edit;
        const char* typed;
    };
    // 75 and 60 end at 59, -3 at 0, 12345 at 9999 and -3e10 at -1e10; 12 and 0 lie within their
    // limits and stay.
    static const Entry entries[] = {
        {IDC_HOURS_EDIT, "75"},    {IDC_MINUTES_EDIT, "-3"}, {IDC_SECONDS_EDIT, "60"},
        {IDC_FRAMES_EDIT, "12"},   {IDC_FPS_EDIT, "0"},      {IDC_SIZE_EDIT, "12345"},
        {IDC_VALUE_EDIT, "-3e10"},
    };
    std::vector<Step> steps;
    for (const Entry& e : entries) {
        // The entry is copied into the step, which runs only after this loop has ended.
        steps.push_back([e](HWND d) { TempoSetEditText(Item(d, e.edit), e.typed); });
    }
    steps.push_back([](HWND d) { Press(d, IDOK); });
    EXPECT_EQ(Run(steps), 1);
    const TimecodeConfig& c = filter->config;
    EXPECT_EQ(c.startHours, 59);
    EXPECT_EQ(c.startMinutes, 0);
    EXPECT_EQ(c.startSeconds, 59);
    EXPECT_EQ(c.startFrames, 12);
    EXPECT_EQ(c.framesPerSecond, 0); // a rate of 0 can be set
    EXPECT_EQ(c.fontSize, 9999.0f);
    EXPECT_EQ(c.value, -1.0e10f);
}

TEST_F(SetupDialogTest, OkStoresThePlainSettings) {
    // Stands in for the font window: what it writes into choice counts as the user's pick, and
    // true as pressing OK.
    ScopedFontAnswer font([](const CHOOSEFONTA& request, TempoFontChoice& choice) {
        EXPECT_EQ(request.Flags, DWORD(CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS));
        EXPECT_NE(request.hwndOwner, nullptr);
        std::strcpy(choice.faceName, "Liberation Serif");
        choice.weight = FW_BOLD;
        choice.italic = 1;
        return true;
    });
    EXPECT_EQ(Run({
                  [](HWND d) { TempoSetEditText(Item(d, IDC_HOURS_EDIT), "12"); },
                  [](HWND d) { TempoSetEditText(Item(d, IDC_FPS_EDIT), "25"); },
                  [](HWND d) { TempoSetEditText(Item(d, IDC_PREFIX_EDIT), "Take "); },
                  [](HWND d) { Press(d, IDC_SHOW_VALUE); },
                  [](HWND d) { Press(d, IDC_USE_BACKGROUND); },
                  [](HWND d) { Press(d, IDC_CHOOSE_FONT); },
                  [](HWND d) { Press(d, IDOK); },
              }),
              1);
    const TimecodeConfig& c = filter->config;
    EXPECT_EQ(c.startHours, 12);
    EXPECT_EQ(c.framesPerSecond, 25);
    EXPECT_STREQ(c.prefix, "Take ");
    // One click toggles a box, so the results also tell the starting state: value off, background
    // on.
    EXPECT_EQ(c.showValue, 1);
    EXPECT_EQ(c.useBackground, 0);
    EXPECT_STREQ(c.logFont.lfFaceName, "Liberation Serif");
    EXPECT_EQ(c.logFont.lfWeight, FW_BOLD);
    EXPECT_EQ(c.logFont.lfItalic, 1);
    // Nothing of this is animated: no hold was made.
    EXPECT_EQ(theHostHold.NumUndoEntries(), 0);
    EXPECT_EQ(theHostHold.Depth(), 0);
}

TEST_F(SetupDialogTest, AnOverlongPrefixIsCutTo255Characters) {
    static const std::string typed(300, 'p');
    EXPECT_EQ(Run({[](HWND d) { TempoSetEditText(Item(d, IDC_PREFIX_EDIT), typed.c_str()); },
                   [](HWND d) { Press(d, IDOK); }}),
              1);
    // The last 45 of the 300 typed characters are lost.
    EXPECT_EQ(std::string(filter->config.prefix), typed.substr(0, 255));
}

// Escape and the close box reach the dialog as Cancel.
const struct {
    const char* name;
    // Convertible to a Step, so the same script can end in a different way.
    void (*cancel)(HWND dialog);
} kCancelPaths[] = {
    {"Cancel button", [](HWND d) { Press(d, IDCANCEL); }},
    {"Escape", [](HWND d) { TempoPressKey(d, VK_ESCAPE); }},
    {"close box", [](HWND d) { TempoPressCloseBox(d); }},
};

TEST_F(SetupDialogTest, CancelPutsTheRecordBackWhileADraggedTrackKeepsItsEdit) {
    for (const auto& path : kCancelPaths) {
        SCOPED_TRACE(path.name);
        // A new filter and an empty history give this path the same start; the path before leaves
        // an undone edit behind, which could be redone.
        filter = std::make_unique<TimecodeFilter>();
        theHostHold.ClearHistory();
        static TimecodeConfig saved;
        static LONG dragged;
        auto cancel = path.cancel;
        ScopedFontAnswer font([](const CHOOSEFONTA&, TempoFontChoice& choice) {
            std::strcpy(choice.faceName, "Liberation Mono");
            return true;
        });
        EXPECT_EQ(Run({
                      [](HWND) { saved = savedConfig; },
                      [](HWND d) { TempoSetEditText(Item(d, IDC_HOURS_EDIT), "12"); },
                      [](HWND d) { TempoSetEditText(Item(d, IDC_PREFIX_EDIT), "Take "); },
                      [](HWND d) { Press(d, IDC_SHOW_VALUE); },
                      [](HWND d) { Press(d, IDC_CHOOSE_FONT); },
                      [](HWND d) { TempoSpinnerDrag(Item(d, IDC_X_SPIN), 5, TRUE); },
                      [&](HWND) { dragged = filter->config.posX; },
                      cancel,
                  }),
                  0);
        // During the dialog the drag reached the record as well as the track.
        EXPECT_EQ(dragged, 5);
        EXPECT_TRUE(SameBytes(filter->config, saved));
        EXPECT_EQ(filter->config.posX, 0);
        // Cancel restores only the record. The accepted drag closed its own hold, so the track
        // keeps 5 until that entry is undone.
        EXPECT_EQ(Track<LONG>(kTrackX, 0), 5);
        EXPECT_EQ(theHostHold.NumUndoEntries(), 1);
        EXPECT_EQ(theHostHold.UndoName(), "Parameter Change");
        EXPECT_TRUE(theHostHold.Undo());
        EXPECT_EQ(Track<LONG>(kTrackX, 0), 0);
    }
}

TEST_F(SetupDialogTest, ASpinnerReleaseThatCancelsPutsTheTrackBack) {
    filter->FilterUpdate();
    const float size = 30.0f;
    Key(kTrackSize, 0, &size);
    static BYTE holdOpenAfter;
    // FALSE ends the drag as cancelled, so the hold is given up and the size returns from the
    // dragged value to 30 in the track and the record.
    EXPECT_EQ(
        Run({[](HWND d) { TempoSpinnerDrag(Item(d, IDC_SIZE_SPIN), 20, FALSE); },
             [&](HWND) { holdOpenAfter = filter->holdOpen; }, [](HWND d) { Press(d, IDOK); }}),
        1);
    EXPECT_EQ(holdOpenAfter, 0);
    EXPECT_EQ(Track<float>(kTrackSize, 0), 30.0f);
    EXPECT_EQ(filter->config.fontSize, 30.0f);
    EXPECT_EQ(theHostHold.NumUndoEntries(), 0);
    EXPECT_EQ(theHostHold.Depth(), 0);
}

TEST_F(SetupDialogTest, AnAcceptedDragIsOneUndoEntryAndOkKeepsTheValue) {
    // The number counts steps, not units: -4 moves Y to -4, but 15 moves the value to 1.5, a step
    // there being 0.1.
    EXPECT_EQ(Run({[](HWND d) { TempoSpinnerDrag(Item(d, IDC_Y_SPIN), -4, TRUE); },
                   [](HWND d) { TempoSpinnerDrag(Item(d, IDC_VALUE_SPIN), 15, TRUE); },
                   [](HWND d) { Press(d, IDOK); }}),
              1);
    EXPECT_EQ(filter->config.posY, -4);
    EXPECT_EQ(Track<LONG>(kTrackY, 0), -4);
    EXPECT_EQ(filter->config.value, 1.5f);
    EXPECT_EQ(Track<float>(kTrackValue, 0), 1.5f);
    EXPECT_EQ(theHostHold.NumUndoEntries(), 2);
    EXPECT_EQ(theHostHold.Depth(), 0);
}

TEST_F(SetupDialogTest, ANumberTypedIntoAParameterEditIsOneAcceptedChange) {
    main->SetTime(480);
    EXPECT_EQ(Run({[](HWND d) { TempoSetEditText(Item(d, IDC_X_EDIT), "640"); },
                   [](HWND d) { TempoSetEditText(Item(d, IDC_SIZE_EDIT), "36"); },
                   [](HWND d) { Press(d, IDOK); }}),
              1);
    EXPECT_EQ(Track<LONG>(kTrackX, 480), 640);
    EXPECT_EQ(Track<float>(kTrackSize, 480), 36.0f);
    // Typing opens a hold, writes the track and accepts the hold, so two typed fields make two
    // undo entries.
    EXPECT_EQ(theHostHold.NumUndoEntries(), 2);
    EXPECT_EQ(theHostHold.UndoName(), "Parameter Change");
    EXPECT_EQ(theHostHold.Depth(), 0);
}

TEST_F(SetupDialogTest, TheTimeFieldsWriteNoTrackAndOpenNoHold) {
    static int depth;
    // Start time fields belong to the record alone, so dragging one and typing into another must
    // leave the hold depth at 0 and add no undo entry.
    EXPECT_EQ(Run({[](HWND d) { TempoSpinnerDrag(Item(d, IDC_MINUTES_SPIN), 3, TRUE); },
                   [](HWND d) { TempoSetEditText(Item(d, IDC_FRAMES_EDIT), "9"); },
                   [](HWND) { depth = theHostHold.Depth(); }, [](HWND d) { Press(d, IDOK); }}),
              1);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(filter->config.startMinutes, 3);
    EXPECT_EQ(filter->config.startFrames, 9);
    EXPECT_EQ(theHostHold.NumUndoEntries(), 0);
}

TEST_F(SetupDialogTest, AColourChangeWritesThePickedColourSpreadOver16Bits) {
    static Color recordDuring;
    EXPECT_EQ(Run({[](HWND d) { TempoPickSwatchColor(Item(d, IDC_TEXT_SWATCH), 0, TRUE); },
                   [](HWND d) { TempoPickSwatchColor(Item(d, IDC_BACK_SWATCH), 0x00FF8000, TRUE); },
                   [&](HWND) { recordDuring = filter->config.textColor; },
                   [](HWND d) { Press(d, IDOK); }}),
              1);
    // Black does not reach the track as 0: a picked channel of 0 becomes 255 out of 65535, about
    // 0.0039. The record, read back on closing, holds an exact 0 instead.
    const float k0 = 255.0f / 65535.0f;
    EXPECT_EQ(Track<Color>(kTrackTextColor, 0), PackedToColor(0));
    EXPECT_FLOAT_EQ(Track<Color>(kTrackTextColor, 0).r, k0);
    EXPECT_EQ(Track<Color>(kTrackBackColor, 0), PackedToColor(0x00FF8000));
    EXPECT_EQ(recordDuring, Color(0.0f, 0.0f, 0.0f)); // the edit goes to the track only
    // Closing reads the swatches back through the host's Color.
    EXPECT_EQ(filter->config.textColor, Color(0u));
    EXPECT_EQ(filter->config.backColor, Color(0x00FF8000u));
    EXPECT_EQ(theHostHold.NumUndoEntries(), 2);
}

TEST_F(SetupDialogTest, ACancelledColourPickLeavesTrackAndHistoryAsTheyWere) {
    filter->FilterUpdate();
    // Taken before the dialog opens, so the pick given up below has something to be measured
    // against.
    const Color before = Track<Color>(kTrackBackColor, 0);
    EXPECT_EQ(
        Run({[](HWND d) { TempoPickSwatchColor(Item(d, IDC_BACK_SWATCH), 0x00123456, FALSE); },
             [](HWND d) { Press(d, IDOK); }}),
        1);
    EXPECT_EQ(Track<Color>(kTrackBackColor, 0), before);
    EXPECT_EQ(theHostHold.NumUndoEntries(), 0);
    EXPECT_EQ(theHostHold.Depth(), 0);
}

TEST_F(SetupDialogTest, ATimeChangeRereadsTheTracksAndSetsTheKeyIndicators) {
    filter->FilterUpdate();
    const LONG x0 = 10, x1 = 90;
    const float size1 = 40.0f, value0 = 2.0f;
    // At 160 there are keys for X, size and text colour; the value has its only key at 0, and Y
    // has none.
    Key(kTrackX, 0, &x0);
    Key(kTrackX, 160, &x1);
    Key(kTrackSize, 160, &size1);
    Key(kTrackValue, 0, &value0);
    const Color red(1.0f, 0.0f, 0.0f);
    Key(kTrackTextColor, 160, &red);
    static SpinnerState x, y, size, value;
    static PackedRGB text;
    static BYTE staleAfter;
    static LONG recordX;
    // The time changes in one step and the controls are read in the next, after the dialog has
    // handled the change.
    EXPECT_EQ(Run({[&](HWND) { main->SetTime(160); },
                   [&](HWND d) {
                       x = StateOf(d, IDC_X_SPIN);
                       y = StateOf(d, IDC_Y_SPIN);
                       size = StateOf(d, IDC_SIZE_SPIN);
                       value = StateOf(d, IDC_VALUE_SPIN);
                       text = SwatchColor(d, IDC_TEXT_SWATCH);
                       staleAfter = filter->controlsStale;
                       recordX = filter->config.posX;
                   },
                   [](HWND d) { Press(d, IDCANCEL); }}),
              0);
    EXPECT_EQ(x.value, 90.0);
    EXPECT_TRUE(x.keyBrackets);
    EXPECT_EQ(size.value, 40.0);
    EXPECT_TRUE(size.keyBrackets);
    EXPECT_FALSE(y.keyBrackets);
    EXPECT_FALSE(value.keyBrackets); // its key stands at 0, not at 160
    EXPECT_EQ(text, 0x000000FFu);
    // A time change refreshes the record along with the controls.
    EXPECT_EQ(recordX, 90);
    EXPECT_EQ(staleAfter, 0);
}

TEST_F(SetupDialogTest, ATimeChangeMessageReadsAtItsOwnTimeOrTheCurrentOne) {
    filter->FilterUpdate();
    const float v0 = 1.0f, v1 = 7.0f;
    Key(kTrackValue, 0, &v0);
    Key(kTrackValue, 320, &v1);
    main->SetTime(320);
    static double atZero, atCurrent;
    static BYTE staleKept;
    Run({[](HWND d) {
             dialogFilter->controlsStale = 1; // the message leaves the flag as it is
             // The last argument is the time to read at: 0 finds the key of 1.0 although the host
             // stands at 320.
             SendMessageA(d, WM_TIMECHANGE_HOST, 0, 0);
             atZero = StateOf(d, IDC_VALUE_SPIN).value;
             staleKept = dialogFilter->controlsStale;
             // -1 means the host's current time, 320, where the key is 7.0.
             SendMessageA(d, WM_TIMECHANGE_HOST, 0, -1);
             atCurrent = StateOf(d, IDC_VALUE_SPIN).value;
         },
         [](HWND d) { Press(d, IDCANCEL); }});
    EXPECT_EQ(atZero, 1.0);
    EXPECT_EQ(staleKept, 1);
    EXPECT_EQ(atCurrent, 7.0);
}

TEST_F(SetupDialogTest, ATrackChangeMarksTheControlsStaleAndThePaintRefreshesThem) {
    static BYTE staleAfterChange, staleAfterPaint;
    static double shownBefore, shownAfter;
    EXPECT_EQ(Run({[&](HWND d) {
                       // The host's track view changes a track under the open dialog.
                       const float size = 55.0f;
                       // The dialog hears of this at once but only sets its flag; reading the
                       // tracks is left to the next paint.
                       filter->Node()->GetController(kTrackSize)->SetValue(0, (void*)&size);
                       staleAfterChange = filter->controlsStale;
                       shownBefore = StateOf(d, IDC_SIZE_SPIN).value;
                   },
                   [&](HWND d) {
                       // By now the paint has run, cleared the flag and read the track.
                       staleAfterPaint = filter->controlsStale;
                       shownAfter = StateOf(d, IDC_SIZE_SPIN).value;
                   },
                   [](HWND d) { Press(d, IDOK); }}),
              1);
    EXPECT_EQ(staleAfterChange, 1);
    EXPECT_EQ(shownBefore, 10.0); // nothing is read until the paint
    EXPECT_EQ(staleAfterPaint, 0);
    EXPECT_EQ(shownAfter, 55.0);
    EXPECT_EQ(filter->config.fontSize, 55.0f);
}

TEST_F(SetupDialogTest, APaintWithoutATrackChangeReadsNothing) {
    static Control* scratchAfterPaint;
    static double shown;
    Run({[&](HWND d) {
             // A change the dialog is not told of, then a paint.
             filter->Node()->UnRegisterTVNodeNotify(filter->trackNotifier);
             const LONG x = 33;
             filter->Node()->GetController(kTrackX)->SetValue(0, (void*)&x);
             // A paint that read the tracks would set this pointer, so null serves as the marker;
             // it is cleared after the change above and before the forced paint.
             filter->scratchController = nullptr;
             InvalidateRect(d, nullptr, TRUE);
         },
         [&](HWND d) {
             scratchAfterPaint = filter->scratchController;
             shown = StateOf(d, IDC_X_SPIN).value;
             Press(d, IDCANCEL);
         }});
    EXPECT_EQ(scratchAfterPaint, nullptr);
    // The track holds 33 by now, yet the spinner still shows 0, because the dialog was not told of
    // the change.
    EXPECT_EQ(shown, 0.0);
}

TEST_F(SetupDialogTest, UndoAndRedoUnderTheOpenDialogReachItsControls) {
    // The spinner is read one step after the undo or redo, once the dialog has been told and
    // painted again.
    static double afterUndo, afterRedo;
    Run({[](HWND d) { TempoSpinnerDrag(Item(d, IDC_X_SPIN), 7, TRUE); },
         [](HWND) { theHostHold.Undo(); },
         [](HWND d) {
             afterUndo = StateOf(d, IDC_X_SPIN).value;
             theHostHold.Redo();
         },
         [](HWND d) {
             afterRedo = StateOf(d, IDC_X_SPIN).value;
             Press(d, IDOK);
         }});
    EXPECT_EQ(afterUndo, 0.0);
    EXPECT_EQ(afterRedo, 7.0);
    EXPECT_EQ(filter->config.posX, 7);
}

TEST_F(SetupDialogTest, PressingWhileAHoldIsOpenBeginsASecondOneAndTheReleaseClosesOne) {
    static int depthDuring, depthAfterRelease;
    static BYTE holdOpenAfterRelease;
    Run({[](HWND d) {
             // A value change without a press opens a hold of its own.
             SendMessageA(d, WM_SPINNER_CHANGE, MAKEWPARAM(IDC_X_SPIN, 0), 0);
             // A press begins a hold without asking whether one is open, so the depth goes to 2.
             SendMessageA(d, WM_SPINNER_BUTTONDOWN, MAKEWPARAM(IDC_X_SPIN, 0), 0);
             depthDuring = theHostHold.Depth();
             // A high word of 1 accepts the edit; the release closes the inner hold and leaves the
             // outer one open.
             SendMessageA(d, WM_SPINNER_BUTTONUP, MAKEWPARAM(IDC_X_SPIN, 1), 0);
             depthAfterRelease = theHostHold.Depth();
             // This is a flag and not a count, so it reads 0 while one hold is still open.
             holdOpenAfterRelease = dialogFilter->holdOpen;
             // With no hold open, a confirmed edit does nothing.
             SendMessageA(d, WM_CUSTEDIT_ENTER, MAKEWPARAM(IDC_X_EDIT, 0), 0);
         },
         [](HWND d) { Press(d, IDOK); }});
    EXPECT_EQ(depthDuring, 2);
    EXPECT_EQ(depthAfterRelease, 1);
    EXPECT_EQ(holdOpenAfterRelease, 0);
    // Closing the dialog leaves the first hold to the host.
    EXPECT_EQ(theHostHold.Depth(), 1);
}

TEST_F(SetupDialogTest, ACancelledFontDialogLeavesTheFontAsItWas) {
    const LOGFONTA before = filter->config.logFont;
    {
        // The block ends the answer's life, so that the second run below meets the font window
        // itself.
        ScopedFontAnswer font([](const CHOOSEFONTA&, TempoFontChoice& choice) {
            // These values must be dropped, since returning false stands for Cancel.
            choice.height = 99;
            std::strcpy(choice.faceName, "Nope");
            return false;
        });
        EXPECT_EQ(Run({[](HWND d) { Press(d, IDC_CHOOSE_FONT); }, [](HWND d) { Press(d, IDOK); }}),
                  1);
    }
    EXPECT_EQ(std::memcmp(&filter->config.logFont, &before, sizeof before), 0);
    // Without an answer the font dialog opens as a window, which the hook
    // answers as any dialog: cancelling it has the same result.
    EXPECT_EQ(
        Run({[](HWND d) { Press(d, IDC_CHOOSE_FONT); },
             [](HWND fontDialog) { Press(fontDialog, IDCANCEL); }, [](HWND d) { Press(d, IDOK); }}),
        1);
    EXPECT_EQ(std::memcmp(&filter->config.logFont, &before, sizeof before), 0);
}

TEST_F(SetupDialogTest, ClosingUnregistersTheNotifierAndReleasesTheControls) {
    Run({[](HWND d) { Press(d, IDOK); }});
    // A notifier left registered would be called by later track changes after the dialog is gone.
    EXPECT_EQ(filter->trackNotifier, nullptr);
    EXPECT_EQ(filter->valueSpinner, nullptr);
    EXPECT_EQ(filter->textSwatch, nullptr);
    EXPECT_EQ(filter->prefixEdit, nullptr);
    // A later track change reaches no one.
    const float size = 12.0f;
    filter->Node()->GetController(kTrackSize)->SetValue(0, (void*)&size);
    EXPECT_EQ(filter->controlsStale, 0);
    main->SetTime(160); // nor does a time change
}

TEST_F(SetupDialogTest, MessagesOfAnotherWindowDoNotReachTheLastFilter) {
    Run({[](HWND d) { Press(d, IDOK); }});
    // The pointer keeps its value after closing, so the dialog procedure could still reach this
    // filter.
    ASSERT_EQ(dialogFilter, filter.get());
    filter->controlsStale = 0;
    // Called with the host window in place of the dialog: the message has to be turned away by its
    // window, although the filter pointer is still set.
    EXPECT_EQ(SetupDialogProc(host, WM_TRACKS_CHANGED, 0, 0), 0);
    EXPECT_EQ(filter->controlsStale, 0);
}

TEST_F(SetupDialogTest, WithoutAutomationTheDialogCannotBeCreated) {
    EXPECT_EQ(filter->ShowControl(host), -1);
    // A failed opening must leave no notifier behind either.
    EXPECT_EQ(filter->trackNotifier, nullptr);
}

} // namespace
