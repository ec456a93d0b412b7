// Focus, capture, the active window, and enabling windows for input.
#include "user/Focus.h"

#include "user/Window.h"

namespace tempowin::user {

namespace {

// Each thread has its own three handles. They may outlive their windows, so the getters check them
// with IsWindow before returning them.
thread_local HWND focusWindow = nullptr;
thread_local HWND captureWindow = nullptr;
thread_local HWND activeWindow = nullptr;

} // namespace

// Only records the handle: no activation message is sent and the focus stays where it is.
void Activate(HWND window) {
    activeWindow = window;
}

void DropFocusWithin(HWND window) {
    if (focusWindow == window || IsAncestor(window, focusWindow)) {
        focusWindow = nullptr;
    }
}

void ForgetInput(HWND window) {
    // The owner of an active window that goes becomes active in its place,
    // as a dialog's owner does when the dialog ends.
    if (activeWindow == window) {
        // The owner is read from the window's own record, so this has to run while FindWindow can
        // still find it; otherwise no window becomes active. A hidden owner is passed over too.
        auto w = FindWindow(window);
        HWND owner = w ? w->owner : nullptr;
        activeWindow = owner != nullptr && IsWindowVisible(owner) ? owner : nullptr;
    }
    for (HWND* held : {&focusWindow, &captureWindow}) {
        if (*held == window) {
            *held = nullptr;
        }
    }
}

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" HWND WINAPI SetFocus(HWND hwnd) {
    if (hwnd != nullptr && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND previous = focusWindow;
    if (hwnd == previous) {
        return previous;
    }
    // The new focus is stored before any message goes out, so a WM_KILLFOCUS handler calling
    // GetFocus already sees it.
    focusWindow = hwnd;
    if (previous && IsWindow(previous)) {
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    // The WM_KILLFOCUS handler may itself have moved the focus; then this window no longer has it
    // and must not be told that it does.
    if (hwnd && focusWindow == hwnd) {
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

extern "C" HWND WINAPI GetFocus(void) {
    return IsWindow(focusWindow) ? focusWindow : nullptr;
}

extern "C" HWND WINAPI SetCapture(HWND hwnd) {
    HWND previous = captureWindow;
    // Null or a dead handle simply ends the capture. The old holder is told only if it really
    // loses it.
    captureWindow = IsWindow(hwnd) ? hwnd : nullptr;
    if (previous && previous != captureWindow && IsWindow(previous)) {
        SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(captureWindow));
    }
    return previous;
}

extern "C" BOOL WINAPI ReleaseCapture(void) {
    HWND previous = captureWindow;
    // Cleared before the message, so a handler that calls ReleaseCapture again finds nothing to
    // release and sends nothing.
    captureWindow = nullptr;
    if (previous && IsWindow(previous)) {
        SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

extern "C" HWND WINAPI GetCapture(void) {
    return IsWindow(captureWindow) ? captureWindow : nullptr;
}

extern "C" HWND WINAPI GetActiveWindow(void) {
    return IsWindow(activeWindow) ? activeWindow : nullptr;
}

extern "C" BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    auto w = NeedWindow(hwnd);
    if (!w) {
        return FALSE;
    }
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // Nothing changes when the window is already in the wanted state: enabling an enabled one
    // compares false with false and returns. The result is the earlier state, not success.
    if (wasDisabled == !enable) {
        return wasDisabled;
    }
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // A disabled window must not keep the keyboard, nor may a window inside it, so the focus
        // goes to none before WM_ENABLE is sent.
        if (focusWindow == hwnd || IsAncestor(hwnd, focusWindow)) {
            SetFocus(nullptr);
        }
    }
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
    return wasDisabled;
}

extern "C" BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    auto w = FindWindow(hwnd);
    // Looks at the window's own style only, not its ancestors'; an unknown handle counts as
    // disabled.
    return w && !(w->style & WS_DISABLED);
}
