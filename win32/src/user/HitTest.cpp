/*
 * Finds the window under a screen point in two steps: TopLevelAt picks a top-level window of the
 * calling thread, then DeepestChildAt descends through its visible children. WindowFromPoint joins
 * the two, while ChildWindowFromPoint looks at direct children only and asks them nothing. The
 * descent sends WM_NCHITTEST, so window procedures run during a search. The pointer queries at the
 * end pass on positions kept by the input code.
 */
#include "user/HitTest.h"

#include "user/Input.h"
#include "user/Window.h"

namespace tempowin::user {

namespace {

bool Contains(HWND hwnd, POINT screen) {
    RECT r;
    return GetWindowRect(hwnd, &r) && PtInRect(&r, screen);
}

constexpr UINT kDoubleClickTime = 500;

} // namespace

LPARAM PointParam(POINT p) {
    // Each coordinate is cut to 16 bits with its sign kept: (-1, 5) packs as 0x0005FFFF, so
    // readers must take the halves as signed.
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(p.x)),
                      static_cast<WORD>(static_cast<short>(p.y)));
}

HWND DeepestChildAt(HWND parent, POINT screen) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!(GetWindowLongPtrA(child, GWL_STYLE) & WS_VISIBLE) || !Contains(child, screen)) {
            continue;
        }
        if (SendMessageA(child, WM_NCHITTEST, 0, PointParam(screen)) == HTTRANSPARENT) {
            // A transparent child is skipped with everything inside it, and the search goes on
            // with its next sibling.
            continue;
        }
        HWND deeper = DeepestChildAt(child, screen);
        return deeper ? deeper : child;
    }
    return nullptr;
}

HWND TopLevelAt(POINT screen) {
    HWND active = GetActiveWindow();
    if (active != nullptr && IsWindowVisible(active) && Contains(active, screen)) {
        return active;
    }
    HWND found = nullptr;
    const auto self = std::this_thread::get_id();
    for (const auto& w : AllWindows()) {
        if (w->thread == self && !(w->style & WS_CHILD) && (w->style & WS_VISIBLE) &&
            !w->destroying && Contains(w->handle, screen)) {
            // No early exit: a later match replaces an earlier one, so the last in AllWindows
            // order wins.
            found = w->handle;
        }
    }
    return found;
}

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" HWND WINAPI WindowFromPoint(POINT point) {
    HWND top = TopLevelAt(point);
    if (top == nullptr) {
        return nullptr;
    }
    HWND child = DeepestChildAt(top, point);
    return child ? child : top;
}

// Hidden and disabled children count, as the documentation says; the point
// is in the parent's client coordinates.
extern "C" HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point) {
    RECT client;
    if (!GetClientRect(parent, &client) || !PtInRect(&client, point)) {
        return nullptr;
    }
    // Contains compares screen rectangles, so the client point is converted first.
    POINT screen = point;
    ClientToScreen(parent, &screen);
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (Contains(child, screen)) {
            return child;
        }
    }
    return parent;
}

extern "C" BOOL WINAPI GetCursorPos(LPPOINT point) {
    if (point == nullptr) {
        return FALSE;
    }
    *point = PointerNow();
    return TRUE;
}

extern "C" DWORD WINAPI GetMessagePos(void) {
    return DWORD(PointParam(LastInputPosition()));
}

extern "C" UINT WINAPI GetDoubleClickTime(void) {
    return kDoubleClickTime;
}
