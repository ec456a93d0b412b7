// The display inside USER: which windows are on the screen, where their
// painting lands, and how the person's input becomes window messages. The
// driver beneath (user/DisplayDriver.h) only shows pixels and reports raw
// events; hit testing, capture, focus, double clicks and moving a window by
// its caption are USER's, as on Windows.
#include <tempowin/display.h>

#include "gdi/GdiLock.h"
#include "gdi/Surface.h"
#include "user/DisplayDriver.h"
#include "user/HitTest.h"
#include "user/Input.h"
#include "user/Metrics.h"
#include "user/NonClient.h"
#include "user/Window.h"
#include "user/WindowOutput.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace tempowin::user {

namespace {

constexpr RECT kVirtualScreen{0, 0, kScreenWidth, kScreenHeight};

// A top-level window on the screen and what it last showed.
struct Native {
    RECT rect{};
    std::string title;
    bool active = false;
    std::shared_ptr<gdi::Surface> surface;
    bool stale = false;   // something in its tree painted since it was last shown
    bool exposed = false; // the screen lost its pixels
};

struct Click {
    UINT message = 0;
    HWND window = nullptr;
    uint32_t time = 0;
    POINT at{};
};

struct Display {
    std::unique_ptr<DisplayDriver> driver;
    std::thread::id thread;
    RECT screen{};
    std::mutex nativesMutex; // the window-output resolver may ask from any thread
    std::map<HWND, Native> natives;
    WPARAM buttons = 0; // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON held
    Click lastClick;
    HWND moving = nullptr; // a window dragged by its caption
    POINT grab{};          // the pointer's offset from that window's corner
    HWND closePressed = nullptr;
    HWND painting = nullptr; // the tree being painted into its picture
    // The person's input, in order, until a message loop reads it: only then
    // is it given to a window, as the focus and the capture stand by then.
    std::deque<DisplayEvent> input;
    MSG* routed = nullptr; // where routing an event puts the message it makes
};

std::unique_ptr<Display> display;
std::atomic<DisplayDriver*> wakeable{nullptr};
std::atomic<std::thread::id> displayThread{};
thread_local POINT lastInputPosition{};

bool OnDisplayThread() {
    return display && display->thread == std::this_thread::get_id();
}

bool IsTopLevel(const Window& w) {
    return !(w.style & WS_CHILD);
}

HWND TopLevelOf(HWND hwnd) {
    auto w = FindWindow(hwnd);
    while (w && (w->style & WS_CHILD)) {
        w = FindWindow(w->parent);
    }
    return w ? w->handle : nullptr;
}

RECT WindowRectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// Native windows follow the window table: made when a top-level window of
// this thread is visible, placed, retitled and redrawn as it changes, gone
// with it.
void Reconcile() {
    Display& d = *display;
    const HWND active = GetActiveWindow();
    std::vector<HWND> wanted;
    for (const auto& w : AllWindows()) {
        if (w->thread == d.thread && IsTopLevel(*w) && (w->style & WS_VISIBLE) && !w->destroying &&
            w->rect.right > w->rect.left && w->rect.bottom > w->rect.top) {
            wanted.push_back(w->handle);
        }
    }
    std::vector<HWND> gone;
    {
        std::lock_guard lock(d.nativesMutex);
        for (const auto& [hwnd, native] : d.natives) {
            if (std::find(wanted.begin(), wanted.end(), hwnd) == wanted.end()) {
                gone.push_back(hwnd);
            }
        }
        for (HWND hwnd : gone) {
            d.natives.erase(hwnd);
        }
    }
    for (HWND hwnd : gone) {
        d.driver->DestroyNativeWindow(hwnd);
    }
    for (HWND hwnd : wanted) {
        auto w = FindWindow(hwnd);
        if (!w) {
            continue;
        }
        const RECT rect = w->rect;
        const std::string title = w->text;
        const bool isActive = hwnd == active;
        bool repaint = false;
        bool raise = false;
        bool create = false;
        {
            std::lock_guard lock(d.nativesMutex);
            auto it = d.natives.find(hwnd);
            if (it == d.natives.end()) {
                create = true;
            } else {
                Native& n = it->second;
                const bool resized = rect.right - rect.left != n.rect.right - n.rect.left ||
                                     rect.bottom - rect.top != n.rect.bottom - n.rect.top;
                if (resized) {
                    n.surface = gdi::Surface::Make(rect.right - rect.left, rect.bottom - rect.top);
                    repaint = true;
                }
                if (resized || rect.left != n.rect.left || rect.top != n.rect.top) {
                    d.driver->PlaceNativeWindow(hwnd, rect);
                }
                if (title != n.title) {
                    d.driver->SetNativeTitle(hwnd, title);
                    repaint = true;
                }
                if (isActive != n.active) {
                    repaint = true;
                    raise = isActive;
                }
                n.stale = n.stale || repaint;
                n.rect = rect;
                n.title = title;
                n.active = isActive;
            }
        }
        if (create) {
            if (!d.driver->CreateNativeWindow(hwnd, rect, title)) {
                continue;
            }
            Native n;
            n.rect = rect;
            n.title = title;
            n.active = isActive;
            n.surface = gdi::Surface::Make(rect.right - rect.left, rect.bottom - rect.top);
            n.stale = true;
            {
                std::lock_guard lock(d.nativesMutex);
                d.natives[hwnd] = std::move(n);
            }
            raise = isActive;
        }
        if (raise) {
            d.driver->RaiseNativeWindow(hwnd);
        }
    }
}

// A tree that painted anything is painted again whole into its picture, as a
// snapshot paints it, so the screen shows exactly what a snapshot of the same
// state shows; then the pictures that changed are shown.
void Present() {
    Display& d = *display;
    std::vector<HWND> stale;
    {
        std::lock_guard lock(d.nativesMutex);
        for (auto& [hwnd, native] : d.natives) {
            if (native.stale && native.surface) {
                stale.push_back(hwnd);
            }
        }
    }
    for (HWND hwnd : stale) {
        d.painting = hwnd;
        PaintWindowTree(hwnd);
        d.painting = nullptr;
    }
    std::vector<std::pair<HWND, std::shared_ptr<gdi::Surface>>> shown;
    {
        std::lock_guard lock(d.nativesMutex);
        for (auto& [hwnd, native] : d.natives) {
            const bool painted = std::find(stale.begin(), stale.end(), hwnd) != stale.end();
            if ((painted || native.exposed) && native.surface) {
                native.stale = false;
                native.exposed = false;
                shown.emplace_back(hwnd, native.surface);
            }
        }
    }
    for (const auto& [hwnd, surface] : shown) {
        std::lock_guard lock(gdi::GdiLock());
        d.driver->Present(hwnd, surface->Row(0), surface->width, surface->height, surface->stride);
    }
}

// The buttons held as the event is read, and the keys held when it happened.
WPARAM KeyFlags(const DisplayEvent& e) {
    WPARAM flags = display->buttons;
    if (e.shift) {
        flags |= MK_SHIFT;
    }
    if (e.control) {
        flags |= MK_CONTROL;
    }
    return flags;
}

DWORD GetTickCountOf(const DisplayEvent& e) {
    return e.time;
}

struct Hit {
    HWND window = nullptr; // who gets the message
    LRESULT area = HTNOWHERE;
};

Hit HitTest(HWND top, POINT screen) {
    Hit hit;
    if (!IsWindow(top)) {
        return hit;
    }
    const LRESULT area = SendMessageA(top, WM_NCHITTEST, 0, PointParam(screen));
    if (area != HTCLIENT) {
        hit.window = area == HTNOWHERE ? nullptr : top;
        hit.area = area;
        return hit;
    }
    HWND child = DeepestChildAt(top, screen);
    hit.window = child ? child : top;
    hit.area = HTCLIENT;
    return hit;
}

DisplayCursor ShapeOf(HCURSOR cursor) {
    struct Pair {
        LPCSTR id;
        DisplayCursor shape;
    };
    static const Pair pairs[] = {
        {IDC_IBEAM, DisplayCursor::IBeam},      {IDC_WAIT, DisplayCursor::Wait},
        {IDC_CROSS, DisplayCursor::Cross},      {IDC_SIZENS, DisplayCursor::SizeNS},
        {IDC_SIZEWE, DisplayCursor::SizeWE},    {IDC_SIZEALL, DisplayCursor::SizeAll},
        {IDC_HAND, DisplayCursor::Hand},        {IDC_NO, DisplayCursor::No},
        {IDC_APPSTARTING, DisplayCursor::Wait},
    };
    for (const Pair& p : pairs) {
        if (cursor != nullptr && cursor == LoadCursorA(nullptr, p.id)) {
            return p.shape;
        }
    }
    return DisplayCursor::Arrow;
}

void SetCursorFor(const Hit& hit, UINT mouseMessage) {
    if (hit.window == nullptr) {
        return;
    }
    SendMessageA(hit.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(hit.window),
                 MAKELPARAM(static_cast<WORD>(static_cast<short>(hit.area)), mouseMessage));
    display->driver->SetCursorShape(ShapeOf(GetCursor()));
}

// The message an event becomes, handed to the loop that reads it.
void Emit(HWND target, UINT msg, WPARAM wParam, LPARAM lParam) {
    MSG* out = display->routed;
    if (out == nullptr) {
        return;
    }
    *out = MSG{};
    out->hwnd = target;
    out->message = msg;
    out->wParam = wParam;
    out->lParam = lParam;
    out->time = GetTickCountOf(display->input.front());
    out->pt = display->input.front().at;
}

void EmitClientMouse(HWND target, UINT msg, WPARAM flags, POINT screen) {
    POINT client = screen;
    ScreenToClient(target, &client);
    Emit(target, msg, flags, PointParam(client));
}

UINT ButtonMessage(int button, bool down) {
    switch (button) {
    case 1:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case 2:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    }
}

WPARAM ButtonFlag(int button) {
    return button == 1 ? MK_LBUTTON : button == 2 ? MK_MBUTTON : MK_RBUTTON;
}

bool WantsDoubleClicks(HWND hwnd) {
    auto w = FindWindow(hwnd);
    return w && (w->windowClass->info.style & CS_DBLCLKS);
}

// A second press of the same button on the same window, soon and near the
// first, is a double click for a class that asks for them.
UINT PressMessage(int button, HWND target, const DisplayEvent& e) {
    Display& d = *display;
    const UINT down = ButtonMessage(button, true);
    const Click& last = d.lastClick;
    const bool again = last.message == down && last.window == target &&
                       e.time - last.time <= GetDoubleClickTime() &&
                       std::abs(e.at.x - last.at.x) <= kDoubleClickDistance &&
                       std::abs(e.at.y - last.at.y) <= kDoubleClickDistance;
    if (again && WantsDoubleClicks(target)) {
        d.lastClick = Click{}; // a third press starts over
        return down + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
    }
    d.lastClick = Click{down, target, e.time, e.at};
    return down;
}

void OnPointerMove(const DisplayEvent& e) {
    Display& d = *display;
    if (d.moving) {
        if (!IsWindow(d.moving)) {
            d.moving = nullptr;
            return;
        }
        // The pointer where it is now, not where the event saw it: the window
        // moves under the pointer, and the event's own point is relative to
        // where the window was.
        const POINT p = d.driver->PointerPosition();
        SetWindowPos(d.moving, nullptr, p.x - d.grab.x, p.y - d.grab.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    if (HWND capture = GetCapture()) {
        EmitClientMouse(capture, WM_MOUSEMOVE, KeyFlags(e), e.at);
        return;
    }
    const Hit hit = HitTest(e.window, e.at);
    if (hit.window == nullptr) {
        return;
    }
    SetCursorFor(hit, WM_MOUSEMOVE);
    if (hit.area == HTCLIENT) {
        EmitClientMouse(hit.window, WM_MOUSEMOVE, KeyFlags(e), e.at);
    } else {
        Emit(hit.window, WM_NCMOUSEMOVE, WPARAM(hit.area), PointParam(e.at));
    }
}

bool Enabled(HWND hwnd) {
    for (HWND h = hwnd; h;
         h = (GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr) {
        if (!IsWindowEnabled(h)) {
            return false;
        }
    }
    return true;
}

void OnButton(const DisplayEvent& e, bool down) {
    Display& d = *display;
    const WPARAM flag = ButtonFlag(e.button);
    if (down) {
        d.buttons |= flag;
    } else {
        d.buttons &= ~flag;
    }
    if (!down && e.button == 1 && d.moving) {
        d.moving = nullptr;
        return;
    }
    if (!down && e.button == 1 && d.closePressed) {
        HWND pressed = d.closePressed;
        d.closePressed = nullptr;
        if (IsWindow(pressed) && NonClientHitTest(pressed, e.at) == HTCLOSE) {
            PostMessageA(pressed, WM_SYSCOMMAND, SC_CLOSE, PointParam(e.at));
        }
        return;
    }
    if (HWND capture = GetCapture()) {
        EmitClientMouse(capture, ButtonMessage(e.button, down), KeyFlags(e), e.at);
        return;
    }
    const Hit hit = HitTest(e.window, e.at);
    if (hit.window == nullptr || !Enabled(hit.window)) {
        return;
    }
    if (hit.area != HTCLIENT) {
        if (down && e.button == 1 && hit.area == HTCAPTION) {
            // Where the press took the window: from the press itself, as the
            // pointer may be elsewhere by now.
            const RECT r = WindowRectOf(hit.window);
            d.moving = hit.window;
            d.grab = POINT{e.at.x - r.left, e.at.y - r.top};
        } else if (down && e.button == 1 && hit.area == HTCLOSE) {
            d.closePressed = hit.window;
        }
        return;
    }
    SetCursorFor(hit, ButtonMessage(e.button, down));
    const UINT msg = down ? PressMessage(e.button, hit.window, e) : ButtonMessage(e.button, false);
    EmitClientMouse(hit.window, msg, KeyFlags(e), e.at);
}

void OnWheel(const DisplayEvent& e) {
    const Hit hit = HitTest(e.window, e.at);
    HWND target = GetCapture() ? GetCapture() : hit.window;
    if (target == nullptr) {
        return;
    }
    const int delta = e.wheel * WHEEL_DELTA;
    Emit(target, WM_MOUSEWHEEL,
         MAKEWPARAM(static_cast<WORD>(KeyFlags(e)), static_cast<WORD>(short(delta))),
         PointParam(e.at));
}

void NoteLive(const DisplayEvent& e, bool down) {
    NoteLiveKey(e.key, down);
    if (e.key == VK_SHIFT) {
        NoteLiveKey(e.scanCode == 0x36 ? VK_RSHIFT : VK_LSHIFT, down);
    } else if (e.key == VK_CONTROL) {
        NoteLiveKey(e.extended ? VK_RCONTROL : VK_LCONTROL, down);
    } else if (e.key == VK_MENU) {
        NoteLiveKey(e.extended ? VK_RMENU : VK_LMENU, down);
    }
}

void OnKey(const DisplayEvent& e, bool down) {
    HWND target = GetFocus();
    if (target == nullptr) {
        target = GetActiveWindow();
    }
    if (target == nullptr) {
        return;
    }
    // Bits 0-15 the repeat count, 16-23 the scan code, 24 extended, 30 the
    // key was down before, 31 it is being released.
    LPARAM lParam = 1 | LPARAM(e.scanCode & 0xFF) << 16 | (e.extended ? LPARAM(1) << 24 : 0);
    if (!down || e.repeat) {
        lParam |= LPARAM(1) << 30;
    }
    if (!down) {
        lParam |= LPARAM(1) << 31;
    }
    const bool system = e.alt || e.key == VK_MENU || e.key == VK_F10;
    const UINT msg = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    Emit(target, msg, e.key, lParam);
}

// Makes the message an input event becomes, now that a loop reads it.
void Route(const DisplayEvent& e) {
    switch (e.kind) {
    case DisplayEvent::Kind::PointerMove:
        OnPointerMove(e);
        break;
    case DisplayEvent::Kind::ButtonDown:
        OnButton(e, true);
        break;
    case DisplayEvent::Kind::ButtonUp:
        OnButton(e, false);
        break;
    case DisplayEvent::Kind::Wheel:
        OnWheel(e);
        break;
    case DisplayEvent::Kind::KeyDown:
        OnKey(e, true);
        break;
    case DisplayEvent::Kind::KeyUp:
        OnKey(e, false);
        break;
    default:
        break;
    }
}

bool IsInput(const DisplayEvent& e) {
    switch (e.kind) {
    case DisplayEvent::Kind::PointerMove:
    case DisplayEvent::Kind::ButtonDown:
    case DisplayEvent::Kind::ButtonUp:
    case DisplayEvent::Kind::Wheel:
    case DisplayEvent::Kind::KeyDown:
    case DisplayEvent::Kind::KeyUp:
        return true;
    default:
        return false;
    }
}

// Input waits in order for a loop to read it; the rest is for the display.
void Handle(DisplayEvent e) {
    Display& d = *display;
    if (e.kind == DisplayEvent::Kind::KeyDown || e.kind == DisplayEvent::Kind::KeyUp) {
        NoteLive(e, e.kind == DisplayEvent::Kind::KeyDown);
    }
    if (IsInput(e)) {
        e.shift = LiveKeyDown(VK_SHIFT);
        e.control = LiveKeyDown(VK_CONTROL);
        e.alt = LiveKeyDown(VK_MENU);
        d.input.push_back(e);
        return;
    }
    switch (e.kind) {
    case DisplayEvent::Kind::CloseRequest:
        if (IsWindow(e.window)) {
            PostMessageA(e.window, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        break;
    case DisplayEvent::Kind::Exposed: {
        std::lock_guard lock(d.nativesMutex);
        if (auto it = d.natives.find(e.window); it != d.natives.end()) {
            it->second.exposed = true;
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

bool DisplayOpen() {
    return OnDisplayThread();
}

void PumpDisplay() {
    if (!OnDisplayThread()) {
        return;
    }
    Reconcile();
    DisplayEvent e;
    while (display->driver->NextEvent(e, 0)) {
        Handle(e);
    }
}

bool TakeDisplayInput(MSG* msg) {
    if (!OnDisplayThread()) {
        return false;
    }
    Display& d = *display;
    while (!d.input.empty()) {
        MSG made{};
        made.message = WM_NULL;
        d.routed = &made;
        Route(d.input.front());
        d.routed = nullptr;
        d.input.pop_front();
        if (made.message != WM_NULL && IsWindow(made.hwnd)) {
            *msg = made;
            return true;
        }
    }
    return false;
}

void WaitForDisplayInput(int timeoutMs) {
    if (!OnDisplayThread()) {
        return;
    }
    Reconcile();
    Present();
    if (!display->input.empty()) {
        return; // there is input to read
    }
    const int timer = MillisecondsToNextTimer();
    int wait = timeoutMs;
    if (timer >= 0 && (wait < 0 || timer < wait)) {
        wait = timer;
    }
    if (wait == 0) {
        return;
    }
    DisplayEvent e;
    // The driver's wait is bounded, so a post from another thread that
    // found no display to wake is seen soon all the same.
    constexpr int kLongestSleep = 50;
    if (display->driver->NextEvent(e, wait < 0 ? kLongestSleep : std::min(wait, kLongestSleep))) {
        Handle(e);
        while (display->driver->NextEvent(e, 0)) {
            Handle(e);
        }
    }
}

void WakeDisplay() {
    // The display's own thread is awake: it is the one posting.
    if (std::this_thread::get_id() == displayThread.load()) {
        return;
    }
    if (DisplayDriver* driver = wakeable.load()) {
        driver->Wake();
    }
}

RECT ScreenRect() {
    return display ? display->screen : kVirtualScreen;
}

POINT LastInputPosition() {
    return lastInputPosition;
}

POINT PointerNow() {
    return OnDisplayThread() ? display->driver->PointerPosition() : lastInputPosition;
}

void NoteInputPosition(POINT screen) {
    lastInputPosition = screen;
}

// Painting outside the whole-tree repaint draws nowhere; it only tells the
// display that the tree has changed and is to be painted again at idle.
bool DisplayTarget(HWND hwnd, bool nonClient, gdi::DrawingTarget* target) {
    if (!display) {
        return false;
    }
    HWND top = TopLevelOf(hwnd);
    std::shared_ptr<gdi::Surface> surface;
    {
        std::lock_guard lock(display->nativesMutex);
        auto it = display->natives.find(top);
        if (it == display->natives.end() || !it->second.surface) {
            return false;
        }
        if (display->painting != top) {
            it->second.stale = true;
            return false;
        }
        surface = it->second.surface;
    }
    return PlaceInTree(top, surface, hwnd, nonClient, target);
}

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" BOOL TempoOpenDisplay(LPSTR error, int errorSize) {
    const auto fail = [&](const std::string& why) {
        if (error != nullptr && errorSize > 0) {
            std::snprintf(error, size_t(errorSize), "%s", why.c_str());
        }
        return FALSE;
    };
    if (display) {
        return display->thread == std::this_thread::get_id()
                   ? TRUE
                   : fail("the display is open on another thread");
    }
    auto opened = std::make_unique<Display>();
    opened->driver = CreateDisplayDriver();
    std::string why;
    if (!opened->driver->Open(why)) {
        return fail(why.empty() ? "no display can be opened" : why);
    }
    opened->thread = std::this_thread::get_id();
    opened->screen = opened->driver->ScreenRect();
    display = std::move(opened);
    displayThread.store(display->thread);
    wakeable.store(display->driver.get());
    InstallWindowOutput();
    return TRUE;
}

extern "C" BOOL TempoDisplayIsOpen(void) {
    return display ? TRUE : FALSE;
}

extern "C" void TempoCloseDisplay(void) {
    if (!OnDisplayThread()) {
        return;
    }
    wakeable.store(nullptr);
    displayThread.store(std::thread::id{});
    std::map<HWND, Native> natives;
    {
        std::lock_guard lock(display->nativesMutex);
        natives.swap(display->natives);
    }
    for (const auto& [hwnd, native] : natives) {
        display->driver->DestroyNativeWindow(hwnd);
    }
    display.reset();
}
