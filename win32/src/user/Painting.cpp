// Painting: invalidated areas gathered into each window's update rectangle,
// WM_PAINT while one is pending, and BeginPaint and EndPaint.
#include "user/Painting.h"

#include "base/RectArithmetic.h"
#include "user/NonClient.h"
#include "user/Position.h"

namespace tempowin::user {

namespace {

// Keeps one update rectangle per window, in client coordinates, with flags for a paint being due
// and for the background needing an erase. InvalidateRect grows it through InvalidateTree, which
// clips the area to the client area and passes it down to the children unless the window has
// WS_CLIPCHILDREN. PendingPaint finds a visible window with a paint due, and UpdateWindow sends
// WM_PAINT at once. BeginPaint hands the area to the painter and clears it, while ValidateRect can
// clear it without painting.
void InvalidateTree(Window& w, const RECT* clientRect, bool erase) {
    RECT client;
    GetClientRect(w.handle, &client);
    const RECT area = clientRect ? Intersection(*clientRect, client) : client;
    if (IsEmpty(area)) {
        return;
    }
    w.update = w.updatePending ? Union(w.update, area) : area;
    w.updatePending = true;
    // The erase request is sticky: a later call without erase does not cancel an earlier one with
    // it.
    w.eraseBackground = w.eraseBackground || erase;
    if (w.style & WS_CLIPCHILDREN) {
        return;
    }
    std::vector<HWND> children = w.children;
    for (HWND child : children) {
        auto c = FindWindow(child);
        if (!c) {
            continue;
        }
        // The child's part of the area, in the child's client coordinates.
        const RECT inChild = Intersection(area, c->rect);
        if (IsEmpty(inChild)) {
            continue;
        }
        // A child's rectangle is in its parent's client coordinates and includes its frame. With
        // the child at (10, 20) and insets of 2, the parent's point (15, 30) becomes (3, 8).
        const RECT insets = NonClientInsets(c->style, c->exStyle);
        const RECT local =
            Offset(inChild, -(c->rect.left + insets.left), -(c->rect.top + insets.top));
        InvalidateTree(*c, &local, erase);
    }
}

} // namespace

// Returns the first match and leaves its flag set, so the same window is found again until its
// update is cleared.
HWND PendingPaint(HWND filter) {
    auto self = std::this_thread::get_id();
    for (auto& w : AllWindows()) {
        if (w->thread != self || !w->updatePending || w->destroying) {
            continue;
        }
        if (filter != nullptr && w->handle != filter && !IsChild(filter, w->handle)) {
            continue;
        }
        // A hidden window keeps its update pending and becomes eligible once it and its parents
        // show.
        if (WindowAndAncestorsVisible(*w)) {
            return w->handle;
        }
    }
    return nullptr;
}

} // namespace tempowin::user

using namespace tempowin;
using namespace tempowin::user;

extern "C" BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    // A null window stands for all top-level windows of the calling thread; rect is ignored and
    // they are invalidated whole.
    if (hwnd == nullptr) {
        auto self = std::this_thread::get_id();
        for (auto& w : AllWindows()) {
            if (w->thread == self && !(w->style & WS_CHILD)) {
                InvalidateTree(*w, nullptr, erase != FALSE);
            }
        }
        return TRUE;
    }
    auto w = FindWindow(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    InvalidateTree(*w, rect, erase != FALSE);
    return TRUE;
}

extern "C" BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
    auto w = FindWindow(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The update area is kept as one rectangle: it is validated when the
    // rectangle given covers it.
    if (rect == nullptr || (rect->left <= w->update.left && rect->top <= w->update.top &&
                            rect->right >= w->update.right && rect->bottom >= w->update.bottom)) {
        // A rectangle that covers only part changes nothing: with {0, 0, 100, 50} pending,
        // validating {0, 0, 100, 40} leaves all of it due.
        w->updatePending = false;
        w->eraseBackground = false;
        w->update = RECT{};
    }
    return TRUE;
}

extern "C" BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    auto w = FindWindow(hwnd);
    if (!w) {
        return FALSE;
    }
    if (rect) {
        *rect = w->updatePending ? w->update : RECT{};
    }
    return w->updatePending;
}

extern "C" BOOL WINAPI UpdateWindow(HWND hwnd) {
    auto w = FindWindow(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->updatePending && WindowAndAncestorsVisible(*w)) {
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    }
    return TRUE;
}

// Painting draws on the window's own device context from the GDI layer.
extern "C" HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    auto w = FindWindow(hwnd);
    if (!w || paint == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    paint->rcPaint = w->update;
    // The pending state is taken and cleared before WM_ERASEBKGND goes out, so whatever the
    // handler invalidates counts as a new paint and is not lost.
    bool erase = w->eraseBackground;
    w->updatePending = false;
    w->eraseBackground = false;
    w->update = RECT{};
    // Drawing is clipped to the update area, as on Windows.
    paint->hdc = GetDC(hwnd);
    IntersectClipRect(paint->hdc, paint->rcPaint.left, paint->rcPaint.top, paint->rcPaint.right,
                      paint->rcPaint.bottom);
    // A handler that returns zero has not erased, so fErase then tells the painter to do it.
    paint->fErase =
        erase ? !SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) : FALSE;
    return paint->hdc;
}

extern "C" BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    // BeginPaint has already cleared the update area, so only the device context is left to give
    // back.
    if (paint != nullptr && paint->hdc != nullptr) {
        ReleaseDC(hwnd, paint->hdc);
    }
    return TRUE;
}
