// Timers. A timer belongs to the thread that set it; WM_TIMER is made when the
// queue has nothing else to give and a timer is due, as on Windows, so a
// timer never crowds out input or painting, and ticks missed while busy
// become one message.
#include "user/Input.h"
#include "user/Window.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace tempowin::user {

namespace {

using Clock = std::chrono::steady_clock;

// Both limits bound what SetTimer stores, so an elapse of 0 becomes 10 ms and a timer can't fall
// due again at once.
constexpr UINT kMinimumElapse = 10; // USER_TIMER_MINIMUM
constexpr UINT kMaximumElapse = 0x7FFFFFFF;

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    Clock::time_point due;
};

// Per thread, so no lock is needed, and a timer set on one thread can't be seen or killed from
// another.
thread_local std::vector<Timer> timers;
thread_local UINT_PTR nextThreadTimerId = 1;

// A null filter takes any timer. A timer without a window passes only then, since IsChild finds no
// ancestors for a null handle.
bool Matches(HWND window, HWND filter) {
    return filter == nullptr || window == filter || IsChild(filter, window);
}

} // namespace

bool TakeDueTimer(HWND filter, bool remove, MSG* msg) {
    // Timers of destroyed windows are dropped here, before any of them can produce a message.
    std::erase_if(timers,
                  [](const Timer& t) { return t.window != nullptr && !IsWindow(t.window); });
    const Clock::time_point now = Clock::now();
    for (Timer& t : timers) {
        if (t.due > now || !Matches(t.window, filter)) {
            continue;
        }
        *msg = MSG{};
        msg->hwnd = t.window;
        msg->message = WM_TIMER;
        msg->wParam = t.id;
        msg->lParam = reinterpret_cast<LPARAM>(t.proc);
        // The cast keeps the low 32 bits of the millisecond count, so the value wraps.
        msg->time = DWORD(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
        if (remove) {
            // Counted from now, not from the old due time: a 10 ms timer that is 35 ms late gives
            // one message and is next due in 10 ms. Without remove it stays due.
            t.due = now + std::chrono::milliseconds(t.elapse);
        }
        return true;
    }
    return false;
}

int MillisecondsToNextTimer() {
    if (timers.empty()) {
        return -1;
    }
    const Clock::time_point now = Clock::now();
    Clock::time_point first = timers.front().due;
    for (const Timer& t : timers) {
        first = std::min(first, t.due);
    }
    if (first <= now) {
        return 0;
    }
    // Rounded up, so 0.4 ms left gives 1; a 0 would wake the caller too early.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(first - now).count();
    return int(std::min<long long>(wait, kMaximumElapse));
}

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (window != nullptr && !IsWindow(window)) {
        SetLastError(1400);
        return 0;
    }
    elapse = std::clamp(elapse, kMinimumElapse, kMaximumElapse);
    const auto due = Clock::now() + std::chrono::milliseconds(elapse);
    // Setting the same window and id again restarts that timer with the new elapse and procedure.
    if (window != nullptr || id != 0) {
        for (Timer& t : timers) {
            if (t.window == window && t.id == id) {
                t.elapse = elapse;
                t.proc = proc;
                t.due = due;
                return window != nullptr ? 1 : id;
            }
        }
    }
    if (window == nullptr && id == 0) {
        id = nextThreadTimerId++;
    }
    timers.push_back(Timer{window, id, elapse, proc, due});
    return window != nullptr ? 1 : id;
}

extern "C" BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
    const size_t before = timers.size();
    std::erase_if(timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    return timers.size() != before;
}
