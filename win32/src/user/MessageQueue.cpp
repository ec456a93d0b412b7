// Per-thread message queues, sent and posted messages, and painting: a window
// with a pending update gets WM_PAINT when no posted message is waiting.
#include "user/WindowManager.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace tempowin::user {

namespace {

struct Queue {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<MSG> messages;
    bool quit = false;
    int quitCode = 0;
};

std::mutex queuesMutex;
std::map<std::thread::id, std::shared_ptr<Queue>> queues;

std::shared_ptr<Queue> QueueOf(std::thread::id thread) {
    std::lock_guard lock(queuesMutex);
    auto& q = queues[thread];
    if (!q) {
        q = std::make_shared<Queue>();
    }
    return q;
}

Queue& ThisQueue() {
    thread_local std::shared_ptr<Queue> queue = QueueOf(std::this_thread::get_id());
    return *queue;
}

std::atomic<DWORD> tickCount{0};

bool InFilter(const MSG& m, HWND hwnd, UINT low, UINT high) {
    if (hwnd == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd != nullptr) {
            return false;
        }
    } else if (hwnd != nullptr && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) {
        return false;
    }
    if (low == 0 && high == 0) {
        return true;
    }
    return m.message >= low && m.message <= high;
}

bool IsInputMessage(UINT msg) {
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
           (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST);
}

bool WindowAndAncestorsEnabled(HWND hwnd) {
    for (auto w = FindWindow(hwnd); w;
         w = (w->style & WS_CHILD) ? FindWindow(w->parent) : nullptr) {
        if (w->style & WS_DISABLED) {
            return false;
        }
    }
    return true;
}

HWND PendingPaint(HWND filter) {
    auto self = std::this_thread::get_id();
    for (auto& w : AllWindows()) {
        if (w->thread != self || !w->updatePending || w->destroying) {
            continue;
        }
        if (filter != nullptr && w->handle != filter && !IsChild(filter, w->handle)) {
            continue;
        }
        if (WindowAndAncestorsVisible(*w)) {
            return w->handle;
        }
    }
    return nullptr;
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        return RECT{};
    }
    return r;
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

void InvalidateTree(Window& w, const RECT* clientRect, bool erase) {
    RECT client;
    GetClientRect(w.handle, &client);
    RECT area = clientRect ? Intersect(*clientRect, client) : client;
    if (Empty(area)) {
        return;
    }
    if (w.updatePending) {
        w.update =
            RECT{std::min(w.update.left, area.left), std::min(w.update.top, area.top),
                 std::max(w.update.right, area.right), std::max(w.update.bottom, area.bottom)};
    } else {
        w.update = area;
        w.updatePending = true;
    }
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
        RECT insets = NonClientInsets(c->style, c->exStyle);
        RECT inChild = Intersect(area, c->rect);
        if (Empty(inChild)) {
            continue;
        }
        LONG dx = c->rect.left + insets.left;
        LONG dy = c->rect.top + insets.top;
        RECT local{inChild.left - dx, inChild.top - dy, inChild.right - dx, inChild.bottom - dy};
        InvalidateTree(*c, &local, erase);
    }
}

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto w = FindWindow(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The shared pointer keeps the record alive even if the window is
    // destroyed while its procedure runs.
    return CallWindowProcA(w->proc, hwnd, msg, wParam, lParam);
}

extern "C" BOOL WINAPI PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Queue> queue;
    if (hwnd == nullptr) {
        queue = QueueOf(std::this_thread::get_id());
    } else {
        auto w = FindWindow(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        queue = QueueOf(w->thread);
    }
    {
        std::lock_guard lock(queue->mutex);
        MSG m{};
        m.hwnd = hwnd;
        m.message = msg;
        m.wParam = wParam;
        m.lParam = lParam;
        m.time = ++tickCount;
        queue->messages.push_back(m);
    }
    queue->posted.notify_all();
    return TRUE;
}

extern "C" void WINAPI PostQuitMessage(int exitCode) {
    Queue& q = ThisQueue();
    std::lock_guard lock(q.mutex);
    q.quit = true;
    q.quitCode = exitCode;
}

extern "C" BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax,
                                    UINT remove) {
    if (msg == nullptr) {
        return FALSE;
    }
    Queue& q = ThisQueue();
    {
        std::lock_guard lock(q.mutex);
        for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
            if (InFilter(*it, hwnd, filterMin, filterMax)) {
                *msg = *it;
                if (remove & PM_REMOVE) {
                    q.messages.erase(it);
                }
                return TRUE;
            }
        }
        if (q.quit && (filterMin == 0 && filterMax == 0)) {
            *msg = MSG{};
            msg->message = WM_QUIT;
            msg->wParam = static_cast<WPARAM>(q.quitCode);
            if (remove & PM_REMOVE) {
                q.quit = false;
            }
            return TRUE;
        }
    }
    bool paintWanted =
        (filterMin == 0 && filterMax == 0) || (WM_PAINT >= filterMin && WM_PAINT <= filterMax);
    HWND paint =
        paintWanted ? PendingPaint(hwnd == reinterpret_cast<HWND>(-1) ? nullptr : hwnd) : nullptr;
    if (paint && hwnd != reinterpret_cast<HWND>(-1)) {
        // WM_PAINT stays due until the window is validated, as on Windows.
        *msg = MSG{};
        msg->hwnd = paint;
        msg->message = WM_PAINT;
        msg->time = tickCount.load();
        return TRUE;
    }
    return FALSE;
}

extern "C" BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (msg == nullptr ||
        (hwnd != nullptr && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    Queue& q = ThisQueue();
    for (;;) {
        if (PeekMessageA(msg, hwnd, filterMin, filterMax, PM_REMOVE)) {
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        // Only another thread can post now; wait for it.
        std::unique_lock lock(q.mutex);
        q.posted.wait(lock, [&] { return !q.messages.empty() || q.quit; });
    }
}

// Character keys become WM_CHAR, read next.
extern "C" BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (msg == nullptr || msg->message != WM_KEYDOWN) {
        return FALSE;
    }
    WPARAM key = msg->wParam;
    WPARAM ch = 0;
    if (key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB || key == VK_BACK ||
        key == VK_SPACE || (key >= '0' && key <= '9')) {
        ch = key;
    } else if (key >= 'A' && key <= 'Z') {
        ch = key - 'A' + 'a';
    } else {
        return FALSE;
    }
    Queue& q = ThisQueue();
    std::lock_guard lock(q.mutex);
    MSG m = *msg;
    m.message = WM_CHAR;
    m.wParam = ch;
    q.messages.push_front(m);
    return TRUE;
}

extern "C" LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr) {
        return 0;
    }
    auto w = FindWindow(msg->hwnd);
    if (!w) {
        return 0;
    }
    // Input does not reach disabled windows (the owner of a modal dialog).
    if (IsInputMessage(msg->message) && !WindowAndAncestorsEnabled(msg->hwnd)) {
        return 0;
    }
    return CallWindowProcA(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

extern "C" BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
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
    bool erase = w->eraseBackground;
    w->updatePending = false;
    w->eraseBackground = false;
    w->update = RECT{};
    // Drawing is clipped to the update area, as on Windows.
    paint->hdc = GetDC(hwnd);
    IntersectClipRect(paint->hdc, paint->rcPaint.left, paint->rcPaint.top, paint->rcPaint.right,
                      paint->rcPaint.bottom);
    paint->fErase =
        erase ? !SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) : FALSE;
    return paint->hdc;
}

extern "C" BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (paint != nullptr && paint->hdc != nullptr) {
        ReleaseDC(hwnd, paint->hdc);
    }
    return TRUE;
}
