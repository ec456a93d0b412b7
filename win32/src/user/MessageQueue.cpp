// Per-thread message queues, sent and posted messages: a window with a
// pending update gets WM_PAINT when no posted message is waiting, and a due
// timer WM_TIMER after that. On the display's thread every look at the queue
// first takes in what the person did.
#include "user/Input.h"
#include "user/Painting.h"
#include "user/Window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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

// What reading an input message tells USER: the keys held, and where the
// pointer was (GetKeyState and GetMessagePos answer from these).
void NoteRead(const MSG& m) {
    NoteKeyRead(m.message, m.wParam, m.lParam);
    NoteMouseRead(m.message, m.wParam);
    if (m.hwnd != nullptr && m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST &&
        m.message != WM_MOUSEWHEEL) {
        POINT p{static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))};
        ClientToScreen(m.hwnd, &p);
        NoteInputPosition(p);
    }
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

} // namespace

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
    // A display thread may sleep in the display's wait rather than on the queue.
    WakeDisplay();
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
    PumpDisplay();
    Queue& q = ThisQueue();
    {
        std::lock_guard lock(q.mutex);
        for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
            if (InFilter(*it, hwnd, filterMin, filterMax)) {
                *msg = *it;
                if (remove & PM_REMOVE) {
                    q.messages.erase(it);
                    NoteRead(*msg);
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
    // The person's input comes after posted messages, to a loop that takes
    // every message; on a look without removing it waits in the queue.
    if (hwnd == nullptr && filterMin == 0 && filterMax == 0 && TakeDisplayInput(msg)) {
        if (remove & PM_REMOVE) {
            NoteRead(*msg);
        } else {
            std::lock_guard lock(q.mutex);
            q.messages.push_front(*msg);
        }
        return TRUE;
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
    const bool timerWanted =
        (filterMin == 0 && filterMax == 0) || (WM_TIMER >= filterMin && WM_TIMER <= filterMax);
    if (timerWanted && hwnd != reinterpret_cast<HWND>(-1) &&
        TakeDueTimer(hwnd, (remove & PM_REMOVE) != 0, msg)) {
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
        if (DisplayOpen()) {
            WaitForDisplayInput(-1);
            continue;
        }
        // Only another thread can post now, or a timer fall due; wait for either.
        std::unique_lock lock(q.mutex);
        const int timer = MillisecondsToNextTimer();
        const auto posted = [&] { return !q.messages.empty() || q.quit; };
        if (timer < 0) {
            q.posted.wait(lock, posted);
        } else {
            q.posted.wait_for(lock, std::chrono::milliseconds(timer), posted);
        }
    }
}

// A key that gives a character on the keyboard's layout, with the keys held
// as of this message, becomes WM_CHAR, read next.
extern "C" BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (msg == nullptr || msg->message != WM_KEYDOWN) {
        return FALSE;
    }
    char ch = 0;
    if (!CharacterOfKey(UINT(msg->wParam), KeyStateTable(), &ch)) {
        return FALSE;
    }
    Queue& q = ThisQueue();
    std::lock_guard lock(q.mutex);
    MSG m = *msg;
    m.message = WM_CHAR;
    m.wParam = static_cast<BYTE>(ch);
    q.messages.push_front(m);
    return TRUE;
}

extern "C" LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (msg == nullptr) {
        return 0;
    }
    // A timer with a procedure calls it, for a window's timer or the thread's.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (msg->hwnd == nullptr) {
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

extern "C" LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam,
                                          LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
