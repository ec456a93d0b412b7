// The colour swatch: a patch of colour the user changes with a colour picker.
#include "hostsdk/ControlObjects.h"

namespace hostsdk {

namespace {
constexpr PackedRGB kColorBits = 0x00FFFFFF;
}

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

LRESULT SwatchObject::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = Window();
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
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
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_PAINT:
        return PaintClient(hwnd,
                           [&](HDC dc, const RECT& client) { PaintSwatch(dc, client, color); });
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK ColorSwatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ControlWindowProc<SwatchObject>(hwnd, msg, wParam, lParam);
}

} // namespace hostsdk
