// The host's custom controls as window classes, and CenterWindow.
#include "host/CustomControls.h"

namespace {

// Stand-in window procedures until the controls themselves are built: each
// class exists, so a dialog that holds its windows can be created.
LRESULT CALLBACK CustEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETDLGCODE) {
        return DLGC_WANTCHARS | DLGC_HASSETSEL;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK SpinnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ColorSwatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void Register(HINSTANCE instance, const char* name, WNDPROC proc) {
    WNDCLASSA wc{};
    // Global: the dialogs that hold these controls belong to the plug-in's
    // module, not to the host's.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = static_cast<int>(sizeof(LONG_PTR));
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    WNDCLASSA existing;
    if (!GetClassInfoA(instance, name, &existing)) {
        RegisterClassA(&wc);
    }
}

} // namespace

void InitCustomControls(HINSTANCE instance) {
    Register(instance, "CustEdit", CustEditProc);
    Register(instance, "SpinnerControl", SpinnerProc);
    Register(instance, "ColorSwatch", ColorSwatchProc);
}

void CenterWindow(HWND window, HWND parent) {
    RECT self;
    if (!GetWindowRect(window, &self)) {
        return;
    }
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (parent != nullptr && !GetWindowRect(parent, &area)) {
        return;
    }
    LONG width = self.right - self.left;
    LONG height = self.bottom - self.top;
    POINT at{area.left + ((area.right - area.left) - width) / 2,
             area.top + ((area.bottom - area.top) - height) / 2};
    if ((GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) != 0) {
        ScreenToClient(GetParent(window), &at);
    }
    SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
