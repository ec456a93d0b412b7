// The colour swatch: a patch of colour the user changes with a colour picker.
#include "hostsdk/ColorPicker.h"
#include "hostsdk/ControlObjects.h"

namespace hostsdk {

namespace {
// Drops the top byte, so 0xFF102030 is stored as 0x00102030.
constexpr PackedRGB kColorBits = 0x00FFFFFF;
}

// The colour is stored even after the window is gone; the repaint needs a live window. The notice
// carries 1 while a pick is in progress and 0 otherwise.
void SwatchObject::SetColor(PackedRGB c, int notify) {
    color = c & kColorBits;
    if (Window() != nullptr) {
        InvalidateRect(Window(), nullptr, FALSE);
    }
    if (notify != 0) {
        Notify(WM_COLOR_CHANGE, picking ? 1 : 0,
               reinterpret_cast<LPARAM>(static_cast<IColorSwatch*>(this)));
    }
}

void SwatchObject::Pick() {
    if (picking || Window() == nullptr) {
        return;
    }
    // Live changes overwrite color while the picker is open, so the starting colour is kept here
    // for Cancel.
    const PackedRGB before = color;
    // Cast to the interface before the integer conversion: with two bases its address can differ
    // from that of the object, and the parent must cast back to IColorSwatch.
    const LPARAM self = reinterpret_cast<LPARAM>(static_cast<IColorSwatch*>(this));
    picking = true;
    AddRef(); // the picker's loop may outlive the window
    Notify(WM_COLOR_BUTTONDOWN, 0, self);
    PackedRGB chosen = before;
    const bool accept = RunColorPicker(GetParent(Window()), title.c_str(), chosen,
                                       [&](PackedRGB c) { SetColor(c, 1); });
    if (accept) {
        // The last live change has normally announced the chosen colour already, so a second
        // notice goes out just when they differ.
        if (chosen != color) {
            SetColor(chosen, 1);
        }
    } else {
        SetColor(before, 0);
    }
    // Cleared before the closing notice, so a parent that sets the colour in reply gets a change
    // notice marked 0.
    picking = false;
    Notify(WM_COLOR_BUTTONUP, accept ? 1 : 0, self);
    Release();
}

LRESULT SwatchObject::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = Window();
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // The name may be a resource ordinal instead of a pointer, and reading that as text would
        // crash.
        if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
            title = cs->lpszName;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case kSwatchPick: {
        // The picker opens, shows the new colour, and closes with OK or Cancel;
        // Cancel puts the colour from before back without a change notice.
        if (picking) {
            return 0;
        }
        const PackedRGB before = color;
        const LPARAM self = reinterpret_cast<LPARAM>(static_cast<IColorSwatch*>(this));
        picking = true;
        Notify(WM_COLOR_BUTTONDOWN, 0, self);
        SetColor(static_cast<PackedRGB>(wParam), 1);
        const bool accept = lParam != 0;
        if (!accept) {
            SetColor(before, 0);
        }
        picking = false;
        Notify(WM_COLOR_BUTTONUP, accept ? 1 : 0, self);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_BUTTON;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(hwnd);
        pressed = true;
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP: {
        if (!pressed) {
            return 0;
        }
        // ReleaseCapture sends WM_CAPTURECHANGED back here, so the press is settled first.
        pressed = false;
        if (GetCapture() == hwnd) {
            ReleaseCapture();
        }
        RECT client;
        GetClientRect(hwnd, &client);
        // Captured coordinates can be negative: a low word of 0xFFFB must read as -5, not 65531.
        const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (PtInRect(&client, p)) {
            Pick();
        }
        return 0;
    }
    // Losing the capture cancels the press, so a later button-up opens nothing.
    case WM_CAPTURECHANGED:
        pressed = false;
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE) {
            Pick();
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        focused = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_PAINT:
        return PaintClient(
            hwnd, [&](HDC dc, const RECT& client) { PaintSwatch(dc, client, color, focused); });
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK ColorSwatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ControlWindowProc<SwatchObject>(hwnd, msg, wParam, lParam);
}

} // namespace hostsdk
