// The host's custom controls as a dialog sees them: a spinner, a custom edit
// and a colour swatch, each an interface over a window of its registered class.
#pragma once

#include <windows.h>

#include "host/Color.h"

// Notifications the controls send to their dialog. The low word of wParam is
// the control's id.
// - WM_SPINNER_CHANGE: the value changed; high word 1 while a drag runs;
//   lParam the ISpinnerControl.
// - WM_SPINNER_BUTTONDOWN / WM_SPINNER_BUTTONUP: a drag began / ended; on the
//   release a nonzero high word asks to accept the change, zero to cancel it;
//   lParam the ISpinnerControl.
// - WM_COLOR_CHANGE: the colour changed; high word 1 while the picker is open;
//   lParam the IColorSwatch.
// - WM_COLOR_BUTTONDOWN / WM_COLOR_BUTTONUP: the picker opened / closed, with
//   the same accept convention; lParam the IColorSwatch.
// - WM_CUSTEDIT_ENTER: the user confirmed the edit's text (Enter, or leaving
//   a changed field); lParam the edit's window.
#define WM_SPINNER_CHANGE 1624
#define WM_SPINNER_BUTTONDOWN 1625
#define WM_SPINNER_BUTTONUP 1626
#define WM_COLOR_CHANGE 1627
#define WM_COLOR_BUTTONDOWN 1630
#define WM_COLOR_BUTTONUP 1631
#define WM_CUSTEDIT_ENTER 1709

// What a custom edit linked to a spinner shows and accepts.
enum EditSpinnerType {
    EDITTYPE_INT = 3,
    EDITTYPE_FLOAT = 4,
};

// A value the program sets stands as given; what the user enters or drags is
// kept within the limits.
class ISpinnerControl {
public:
    // limitCurrent nonzero also forces the current value into the new range.
    virtual void SetLimits(int minimum, int maximum, int limitCurrent) = 0;
    virtual void SetLimits(float minimum, float maximum, int limitCurrent) = 0;
    // notify nonzero sends WM_SPINNER_CHANGE to the dialog.
    virtual void SetValue(int value, int notify) = 0;
    virtual void SetValue(float value, int notify) = 0;
    virtual int GetIVal() = 0;
    virtual float GetFVal() = 0;
    // The edit then shows the spinner's value, and a number confirmed in it
    // sets the spinner; the type decides whole or fractional values.
    virtual void LinkToEdit(HWND edit, EditSpinnerType type) = 0;
    // The key indicator: the value stands on an animation key.
    virtual void SetKeyBrackets(int on) = 0;
    virtual int IsKeyBracketsOn() = 0;

protected:
    ~ISpinnerControl() = default;
};

class ICustEdit {
public:
    virtual void SetText(const char* text) = 0;
    // Copies at most size - 1 characters and a terminator.
    virtual void GetText(char* text, int size) = 0;

protected:
    ~ICustEdit() = default;
};

class IColorSwatch {
public:
    // notify nonzero sends WM_COLOR_CHANGE to the dialog.
    virtual void SetColor(PackedRGB color, int notify) = 0;
    virtual PackedRGB GetColor() = 0;

protected:
    ~IColorSwatch() = default;
};

// The interfaces belong to their windows; each Get is balanced by a Release.
// Null when the window is not a control of that class. An interface kept past
// its window's end still answers, with the last state the window had.
ISpinnerControl* GetISpinner(HWND window);
void ReleaseISpinner(ISpinnerControl* spinner);
ICustEdit* GetICustEdit(HWND window);
void ReleaseICustEdit(ICustEdit* edit);
// Sets the swatch's colour (without notification) and title.
IColorSwatch* GetIColorSwatch(HWND window, PackedRGB color, const char* title);
void ReleaseIColorSwatch(IColorSwatch* swatch);
