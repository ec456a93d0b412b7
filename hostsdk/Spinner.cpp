// The spinner: a value the user drags up and down, shown in a linked edit.
#include "hostsdk/ControlObjects.h"

#include <climits>
#include <cmath>

namespace hostsdk {

namespace {

// Both ends of the int range are exact as doubles, so values can be compared with them before any
// conversion.
constexpr double kIntMin = -2147483648.0;
constexpr double kIntMax = 2147483647.0;
// Held still on an arrow, the spinner waits, then steps at a steady pace.
constexpr UINT kRepeatTimer = 1;
constexpr UINT kRepeatDelay = 400;
constexpr UINT kRepeatInterval = 50;
constexpr int kLargeStep = 10;

// The upper limit is tested last and wins if the two are crossed. NaN fails both tests and passes
// through.
double Clamp(double v, double lo, double hi) {
    if (v < lo) {
        v = lo;
    }
    if (v > hi) {
        v = hi;
    }
    return v;
}

// Toward zero, saturating; NaN gives 0.
int Truncate(double v) {
    // Only NaN differs from itself. It and the out-of-range values are handled first because
    // casting them to int is undefined.
    if (!(v == v)) {
        return 0;
    }
    if (v <= kIntMin) {
        return INT_MIN;
    }
    if (v >= kIntMax) {
        return INT_MAX;
    }
    return static_cast<int>(v);
}

} // namespace

// New limits leave the current value alone unless limitCurrent is set, and even then the change is
// not notified. The integers flag does not decide rounding; the type given to LinkToEdit does.
void SpinnerObject::Limit(double lo, double hi, bool integers, int limitCurrent) {
    minimum = lo;
    maximum = hi;
    integerLimits = integers;
    if (limitCurrent != 0) {
        const double v = Clamp(value, minimum, maximum);
        if (v != value) {
            Store(v, false);
        }
    }
}

void SpinnerObject::SetLimits(int lo, int hi, int limitCurrent) {
    Limit(lo, hi, true, limitCurrent);
}

void SpinnerObject::SetLimits(float lo, float hi, int limitCurrent) {
    Limit(lo, hi, false, limitCurrent);
}

// The program's values are stored as given; the limits are applied to the user's changes, in
// UserSetValue.
void SpinnerObject::SetValue(int v, int notify) {
    Store(v, notify != 0);
}

void SpinnerObject::SetValue(float v, int notify) {
    Store(v, notify != 0);
}

// A fractional value asked for as an integer is cut toward zero.
int SpinnerObject::GetIVal() {
    return Truncate(value);
}

float SpinnerObject::GetFVal() {
    // Every stored value came from an int or a float, so it fits.
    return static_cast<float>(value);
}

void SpinnerObject::LinkToEdit(HWND e, EditSpinnerType type) {
    // The old edit is released only if it still names this spinner, as another one may have taken
    // it over since.
    if (CustEditObject* old = CustEditOf(edit);
        old != nullptr && old->LinkedSpinner() == Window()) {
        old->LinkSpinner(nullptr);
    }
    edit = e;
    fractional = type == EDITTYPE_FLOAT;
    if (CustEditObject* linked = CustEditOf(edit)) {
        linked->LinkSpinner(Window());
    }
    ShowInEdit();
}

void SpinnerObject::SetKeyBrackets(int on) {
    keyBrackets = on != 0;
    if (Window() != nullptr) {
        InvalidateRect(Window(), nullptr, FALSE);
    }
}

// The way in for typed values and steps. Limits of 0 to 10 turn 12 into 10; a whole-number spinner
// makes 3.7 into 4 and rounds halves away from zero. It notifies even if the value ends up the
// same, and storing rewrites the edit, so rejected digits disappear.
void SpinnerObject::UserSetValue(double v) {
    if (!std::isfinite(v)) {
        return;
    }
    v = Clamp(v, minimum, maximum);
    if (fractional) {
        v = static_cast<float>(v); // the limits keep v within float range
    } else {
        // The limits may be floats beyond the int range, so the rounded value is held to that
        // range as well.
        v = Clamp(std::round(v), kIntMin, kIntMax);
    }
    Store(v, true);
}

std::string SpinnerObject::Text() const {
    if (fractional) {
        return FormatFloat(static_cast<float>(value));
    }
    return std::to_string(Truncate(value));
}

SpinnerState SpinnerObject::State() const {
    return SpinnerState{value,
                        minimum,
                        maximum,
                        integerLimits ? TRUE : FALSE,
                        fractional ? TRUE : FALSE,
                        keyBrackets ? TRUE : FALSE,
                        dragging ? TRUE : FALSE,
                        edit};
}

// The parent is told last, so a handler that reads the spinner or its edit finds the new value in
// both. The high word says whether a press is under way.
void SpinnerObject::Store(double v, bool notify) {
    value = v;
    ShowInEdit();
    if (Window() != nullptr) {
        InvalidateRect(Window(), nullptr, FALSE);
    }
    if (notify) {
        Notify(WM_SPINNER_CHANGE, dragging ? 1 : 0,
               reinterpret_cast<LPARAM>(static_cast<ISpinnerControl*>(this)));
    }
}

// Setting the edit's text does not confirm it, so the value does not come back here as user input.
void SpinnerObject::ShowInEdit() const {
    if (CustEditObject* linked = CustEditOf(edit)) {
        linked->SetText(Text().c_str());
    }
}

// The mark keeps the button's release from adding one more step after a hold has already stepped.
void SpinnerObject::Step(bool large) {
    stepped = true;
    UserSetValue(value + direction * Unit() * (large ? kLargeStep : 1));
}

void SpinnerObject::EndDrag(bool accept) {
    // Must come first: ReleaseCapture sends WM_CAPTURECHANGED, which would otherwise end the drag
    // and notify a second time.
    dragging = false;
    if (Window() != nullptr) {
        InvalidateRect(Window(), nullptr, FALSE); // the arrow comes back out
        KillTimer(Window(), kRepeatTimer);
        if (GetCapture() == Window()) {
            ReleaseCapture();
        }
    }
    Notify(WM_SPINNER_BUTTONUP, accept ? 1 : 0,
           reinterpret_cast<LPARAM>(static_cast<ISpinnerControl*>(this)));
}

// A press becomes a click, a hold or a drag, told apart by `stepped` and `moved`: a release with
// neither set makes one step, the timer steps while the pointer rests, and the first vertical move
// stops the timer for good.
LRESULT SpinnerObject::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = Window();
    switch (msg) {
    // The second of two quick clicks arrives as a double click; taking it as a press lets every
    // click count.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!dragging) {
            RECT client;
            GetClientRect(hwnd, &client);
            dragging = true;
            moved = false;
            stepped = false;
            // The first copy is what a right click restores; the second is the base of the drag
            // and moves on if steps came before it.
            pressValue = value;
            dragStart = value;
            dragSteps = 0;
            dragY = static_cast<short>(HIWORD(lParam));
            direction = dragY < (client.top + client.bottom) / 2 ? 1 : -1;
            SetCapture(hwnd);
            SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
            InvalidateRect(hwnd, nullptr, FALSE); // the pressed arrow goes in
            Notify(WM_SPINNER_BUTTONDOWN, 0,
                   reinterpret_cast<LPARAM>(static_cast<ISpinnerControl*>(this)));
        }
        return 0;
    case WM_MOUSEMOVE:
        if (dragging) {
            const int y = static_cast<short>(HIWORD(lParam));
            // Moves without vertical change are ignored, so sideways motion does not turn a click
            // or hold into a drag.
            if (y == dragY) {
                return 0;
            }
            if (!moved) {
                // The drag takes over from any steps made while held still.
                moved = true;
                KillTimer(hwnd, kRepeatTimer);
                dragStart = value;
            }
            dragSteps += (long long)(dragY - y) * ((wParam & MK_CONTROL) ? kLargeStep : 1);
            dragY = y;
            // Recomputed from the drag's start, so rounding does not pile up. Travel past a limit
            // has to be retraced: from 8 with a maximum of 10 and a unit of 1, 5 pixels up want 13
            // and show 10, and 2 back want 11 and still show 10.
            const double wanted = dragStart + double(dragSteps) * Unit();
            double v = Clamp(wanted, minimum, maximum);
            // Rounds just as UserSetValue does, so the comparison below skips moves that would
            // notify without a change.
            v = fractional ? double(static_cast<float>(v)) : Clamp(std::round(v), kIntMin, kIntMax);
            if (v != value) {
                UserSetValue(v);
            }
        }
        return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer && dragging && !moved) {
            Step(GetKeyState(VK_CONTROL) < 0);
            // Setting the same timer again replaces its period: 400 ms before the first step, 50
            // ms between later ones.
            SetTimer(hwnd, kRepeatTimer, kRepeatInterval, nullptr);
        }
        return 0;
    case WM_LBUTTONUP:
        if (dragging) {
            if (!moved && !stepped) {
                Step((wParam & MK_CONTROL) != 0); // a click: one step
            }
            EndDrag(true);
        }
        return 0;
    case WM_RBUTTONDOWN:
        // A right click during a press takes it back.
        if (dragging) {
            // Stored silently; the parent learns of it from the button-up message, whose high word
            // is 0 here.
            Store(pressValue, false);
            EndDrag(false);
        }
        return 0;
    // Losing the capture to another window ends the press and keeps the value reached.
    case WM_CAPTURECHANGED:
        if (dragging) {
            EndDrag(true);
        }
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_PAINT:
        return PaintClient(hwnd, [&](HDC dc, const RECT& client) {
            // A press shows its arrow pushed in; a drag, the arrow of the way it went.
            const bool rising = dragging && (moved ? value > pressValue : direction > 0);
            const bool falling = dragging && (moved ? value < pressValue : direction < 0);
            PaintSpinner(dc, client, keyBrackets, rising, falling);
        });
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK SpinnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ControlWindowProc<SpinnerObject>(hwnd, msg, wParam, lParam);
}

} // namespace hostsdk
