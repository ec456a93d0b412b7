// Window and client rectangles, screen and client coordinates, moving, sizing,
// showing and hiding.
#include "user/Position.h"

#include "user/Focus.h"
#include "user/NonClient.h"

#include <algorithm>

namespace tempowin::user {

namespace {

// Converts between a window's rectangle, its client area and the screen, and moves, sizes, shows
// and hides windows while telling them about it. The stored rectangle is in the parent's client
// coordinates for a child and in screen coordinates otherwise, and the non-client insets lie
// between it and the client area. ClientOriginOnScreen adds these offsets up along the parent
// chain, and GetWindowRect and the point conversions rest on it. SetWindowPos and ShowWindow
// change the state, send the matching messages and invalidate the window.
POINT ClientOriginOnScreen(const Window& w) {
    RECT insets = NonClientInsets(w.style, w.exStyle);
    POINT p{w.rect.left + insets.left, w.rect.top + insets.top};
    if (w.style & WS_CHILD) {
        if (auto parent = FindWindow(w.parent)) {
            POINT origin = ClientOriginOnScreen(*parent);
            p.x += origin.x;
            p.y += origin.y;
        }
    }
    return p;
}

// Moves a point by the window's client origin on the screen: onto the screen
// (direction 1) or off it (-1).
BOOL MovePoint(HWND hwnd, LPPOINT point, int direction) {
    auto w = NeedWindow(hwnd);
    if (!w || point == nullptr) {
        return FALSE;
    }
    const POINT origin = ClientOriginOnScreen(*w);
    // With the client origin at (100, 50), client point (5, 5) becomes (105, 55) on the screen,
    // and direction -1 takes it back.
    point->x += direction * origin.x;
    point->y += direction * origin.y;
    return TRUE;
}

// Reports the corner of the client area, not of the frame. Each coordinate is packed into 16 bits,
// so a receiver must sign-extend it to get a negative position back.
void SendMove(HWND hwnd, const Window& w) {
    RECT insets = NonClientInsets(w.style, w.exStyle);
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(w.rect.left + insets.left, w.rect.top + insets.top));
}

void SendSize(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    // The client rectangle starts at (0, 0), so right and bottom are its width and height.
    SendMessageA(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
}

} // namespace

bool WindowAndAncestorsVisible(const Window& window) {
    if (!(window.style & WS_VISIBLE)) {
        return false;
    }
    if (!(window.style & WS_CHILD)) {
        return true;
    }
    auto parent = FindWindow(window.parent);
    // A child whose parent cannot be found counts as hidden.
    return parent && WindowAndAncestorsVisible(*parent);
}

void SendSizeAndMove(HWND hwnd) {
    SendSize(hwnd);
    // The window is looked up again because its WM_SIZE handler may have destroyed it.
    if (auto w = FindWindow(hwnd)) {
        SendMove(hwnd, *w);
    }
}

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
    auto w = NeedWindow(hwnd);
    if (!w || rect == nullptr) {
        return FALSE;
    }
    *rect = w->rect;
    if (w->style & WS_CHILD) {
        if (auto parent = FindWindow(w->parent)) {
            POINT origin = ClientOriginOnScreen(*parent);
            OffsetRect(rect, origin.x, origin.y);
        }
    }
    return TRUE;
}

extern "C" BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
    auto w = NeedWindow(hwnd);
    if (!w || rect == nullptr) {
        return FALSE;
    }
    RECT insets = NonClientInsets(w->style, w->exStyle);
    // A window 100 wide with insets of 4 on both sides has a client width of 92; one smaller than
    // its frame gets 0, not a negative size.
    LONG width = w->rect.right - w->rect.left - insets.left - insets.right;
    LONG height = w->rect.bottom - w->rect.top - insets.top - insets.bottom;
    *rect = RECT{0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
    return TRUE;
}

// The reverse of GetClientRect: it grows a wanted client rectangle by the insets, so a left of 0
// usually comes out negative.
extern "C" BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
    if (rect == nullptr) {
        return FALSE;
    }
    RECT insets = NonClientInsets(style, exStyle);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return TRUE;
}

extern "C" BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
    return MovePoint(hwnd, point, 1);
}

extern "C" BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
    return MovePoint(hwnd, point, -1);
}

extern "C" BOOL WINAPI SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    auto w = NeedWindow(hwnd);
    if (!w) {
        return FALSE;
    }
    RECT r = w->rect;
    bool moved = false;
    bool sized = false;
    // Only a real change counts as a move, so repeating a call with the same position sends no
    // WM_MOVE.
    if (!(flags & SWP_NOMOVE) && (x != r.left || y != r.top)) {
        r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
        moved = true;
    }
    if (!(flags & SWP_NOSIZE) && (cx != r.right - r.left || cy != r.bottom - r.top)) {
        // This builds on the moved corner: {10, 10, 110, 60} moved to (20, 10) and sized 50 by 50
        // becomes {20, 10, 70, 60}. Negative sizes are taken as 0.
        r.right = r.left + std::max(cx, 0);
        r.bottom = r.top + std::max(cy, 0);
        sized = true;
    }
    // The rectangle is stored before the messages go out, so handlers that ask for it get the new
    // one.
    w->rect = r;
    if (sized) {
        SendSize(hwnd);
    }
    if (moved) {
        SendMove(hwnd, *w);
    }
    if (flags & SWP_SHOWWINDOW) {
        // SW_SHOWNA shows the window without activating it.
        ShowWindow(hwnd, SW_SHOWNA);
    } else if (flags & SWP_HIDEWINDOW) {
        ShowWindow(hwnd, SW_HIDE);
    }
    if ((moved || sized) && !(flags & SWP_NOREDRAW)) {
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return TRUE;
}

extern "C" BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

extern "C" BOOL WINAPI ShowWindow(HWND hwnd, int command) {
    auto w = NeedWindow(hwnd);
    if (!w) {
        return FALSE;
    }
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    if (show != wasVisible) {
        // Sent before the style changes, so the handler still sees the old visibility.
        SendMessageA(hwnd, WM_SHOWWINDOW, show, 0);
        if (show) {
            w->style |= WS_VISIBLE;
            InvalidateRect(hwnd, nullptr, TRUE);
            // Child windows are not activated, nor are windows shown with a command that asks for
            // no activation.
            if (!(w->style & WS_CHILD) && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) {
                Activate(hwnd);
            }
        } else {
            w->style &= ~WS_VISIBLE;
        }
    }
    // The result is the earlier visibility, not success: showing a hidden window returns FALSE.
    return wasVisible;
}

extern "C" BOOL WINAPI IsWindowVisible(HWND hwnd) {
    auto w = FindWindow(hwnd);
    return w && WindowAndAncestorsVisible(*w);
}
