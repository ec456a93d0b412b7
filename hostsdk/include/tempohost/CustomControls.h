// The host's side of the custom controls (host/CustomControls.h).
//
// There is no mouse: automation drives the controls with these, which post
// their input into the control's queue so that it takes the road a person's
// would, inside the dialog's modal loop. Each returns FALSE when the window is
// not a usable control of that class.
#pragma once

#include "host/CustomControls.h"

// A vertical drag on a spinner: press, `steps` moves of one pixel each (up
// for positive steps, down for negative), then release (accept) or a right
// click during the drag (cancel, which puts the value from before the press
// back). One pixel is one step: 1 for whole-valued spinners, 0.1 for
// fractional ones.
BOOL TempoSpinnerDrag(HWND spinner, int steps, BOOL accept);
// Focuses a custom edit, selects its whole text, types `text` over it and
// presses Enter.
BOOL TempoSetEditText(HWND edit, LPCSTR text);
// Picks a colour in a swatch's colour picker: it opens, the colour changes,
// and it closes with OK (accept) or Cancel (the colour from before is put
// back).
BOOL TempoPickSwatchColor(HWND swatch, PackedRGB color, BOOL accept);

// What a control holds, for the host's pictures and for tests.
struct SpinnerState {
    double value;
    double minimum;
    double maximum;
    BOOL integerLimits; // the last limits were set as integers
    BOOL fractional;    // linked as EDITTYPE_FLOAT
    BOOL keyBrackets;
    BOOL dragging;
    HWND edit; // the linked edit, or null
};
BOOL GetSpinnerState(HWND spinner, SpinnerState* state);
// The swatch's colour and title (at most titleSize - 1 characters).
BOOL GetSwatchState(HWND swatch, PackedRGB* color, LPSTR title, int titleSize);
// A custom edit's text is its window text (GetWindowTextA).
