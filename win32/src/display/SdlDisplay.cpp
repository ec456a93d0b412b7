// The display back end on SDL2: one borderless SDL window for each native
// window USER asks for, software surfaces to show its pixels, and SDL's
// input events turned into the driver's raw events.
#include "display/KeyMap.h"
#include "user/DisplayDriver.h"

#include <SDL.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>

namespace tempowin::display {

namespace {

using user::DisplayCursor;
using user::DisplayEvent;

// Maps SDL's windows and events to the driver's terms. Each native window is recorded in natives
// under its SDL id, because events carry that id, while calls from USER carry an HWND and go
// through Find. Open has to succeed before any other call that reaches SDL.
class SdlDisplay final : public user::DisplayDriver {
public:
    // Without a successful Open there is no SDL state to undo. Otherwise windows and cursors go
    // first, since they belong to the video system shut down after them.
    ~SdlDisplay() override {
        if (!opened) {
            return;
        }
        for (auto& [id, native] : natives) {
            SDL_DestroyWindow(native.window);
        }
        for (SDL_Cursor* c : cursors) {
            if (c != nullptr) {
                SDL_FreeCursor(c);
            }
        }
        // Open starts video with SDL_VideoInit instead of through the subsystem count, so it is
        // ended by its own counterpart here.
        SDL_VideoQuit();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    bool Open(std::string& error) override {
        // The host owns its signals (Ctrl-C stops a render cleanly); windows
        // close only when asked; a click that focuses a window also counts.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        // Has to be set before SDL_VideoInit below, because SDL otherwise turns the screen saver
        // off when video starts.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // The pixels go to the window system as they are: no renderer, which
        // would also make SDL recreate each native window for OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // USER keeps its own capture; the window system's implicit grab of a
        // pressed button is all it needs beneath it.
        SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
        // Only a window system will do: X11 (XWayland too) where DISPLAY names
        // one, else Wayland; never a console framebuffer nobody looks at.
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        // A variable that is set but empty counts as unset. With both variables filled in, x11
        // wins.
        const char* driver = x11 != nullptr && *x11 != '\0'           ? "x11"
                             : wayland != nullptr && *wayland != '\0' ? "wayland"
                                                                      : nullptr;
        if (driver == nullptr) {
            error = "neither DISPLAY nor WAYLAND_DISPLAY names a display";
            return false;
        }
        // SDL_VideoInit takes the driver's name, so SDL tries that one alone and does not fall
        // back to another of its choosing.
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0 || SDL_VideoInit(driver) != 0) {
            // The message is copied before the shutdown call, which could replace SDL's current
            // error.
            error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_EVENTS);
            return false;
        }
        // Set only once both events and video run; the destructor relies on this to know there is
        // something to shut down.
        opened = true;
        // Characters come from the keys through USER's keyboard layout.
        SDL_StopTextInput();
        // Reserves one event type for Wake. If none is left SDL returns UINT32_MAX, the same value
        // the field starts with, and Wake then does nothing.
        wakeEvent = SDL_RegisterEvents(1);
        return true;
    }

    // Bounds of the first display, with right and bottom exclusive. If SDL cannot tell, a 1920 by
    // 1080 screen at the origin is assumed so that callers still get a usable size.
    RECT ScreenRect() override {
        SDL_Rect r{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(0, &r) != 0) {
            return RECT{0, 0, 1920, 1080};
        }
        return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
    }

    // Extents below 1 are raised to 1, so an empty rectangle still gets a native window. On
    // failure nothing is recorded, and later calls for this HWND find no entry and do nothing.
    bool CreateNativeWindow(HWND window, const RECT& rect, const std::string& title) override {
        SDL_Window* w = SDL_CreateWindow(
            title.c_str(), rect.left, rect.top, std::max<int>(rect.right - rect.left, 1),
            std::max<int>(rect.bottom - rect.top, 1), SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
        if (w == nullptr) {
            return false;
        }
        natives[SDL_GetWindowID(w)] = Native{w, window};
        return true;
    }

    void DestroyNativeWindow(HWND window) override {
        // Once the entry is gone, pointer and window events still queued for the old id no longer
        // match and are dropped by Translate.
        if (auto it = Find(window); it != natives.end()) {
            SDL_DestroyWindow(it->second.window);
            natives.erase(it);
        }
    }

    void PlaceNativeWindow(HWND window, const RECT& rect) override {
        if (auto it = Find(window); it != natives.end()) {
            SDL_Window* w = it->second.window;
            int x, y, width, height;
            SDL_GetWindowPosition(w, &x, &y);
            SDL_GetWindowSize(w, &width, &height);
            const int wantWidth = std::max<int>(rect.right - rect.left, 1);
            const int wantHeight = std::max<int>(rect.bottom - rect.top, 1);
            // Size and position are compared separately and only a real change is sent, so a pure
            // move does not resize the window and a repeated call asks nothing of the window
            // system.
            if (width != wantWidth || height != wantHeight) {
                SDL_SetWindowSize(w, wantWidth, wantHeight);
            }
            if (x != rect.left || y != rect.top) {
                SDL_SetWindowPosition(w, rect.left, rect.top);
            }
        }
    }

    void SetNativeTitle(HWND window, const std::string& title) override {
        if (auto it = Find(window); it != natives.end()) {
            SDL_SetWindowTitle(it->second.window, title.c_str());
        }
    }

    void RaiseNativeWindow(HWND window) override {
        if (auto it = Find(window); it != natives.end()) {
            SDL_RaiseWindow(it->second.window);
            // Without a window manager nobody else would hand it the keyboard.
            SDL_SetWindowInputFocus(it->second.window);
        }
    }

    void Present(HWND window, const uint32_t* pixels, int width, int height,
                 ptrdiff_t stride) override {
        auto it = Find(window);
        if (it == natives.end()) {
            return;
        }
        // Fetched anew for each frame, because SDL invalidates a window's surface when the window
        // is resized.
        SDL_Surface* surface = SDL_GetWindowSurface(it->second.window);
        if (surface == nullptr || SDL_LockSurface(surface) != 0) {
            return;
        }
        // The frame and the surface may differ in size, for instance just after a resize. Only the
        // overlap is copied: a frame 800 wide on a surface 640 wide copies 640 pixels a row.
        const int w = std::min(width, surface->w);
        const int h = std::min(height, surface->h);
        // The surface pixel is 0x00RRGGBB, SDL's RGB888.
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, pixels, int(stride),
                          surface->format->format, surface->pixels, surface->pitch);
        // The surface is unlocked before the update that puts its pixels on the screen.
        SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(it->second.window);
    }

    // Waits up to timeoutMs for an event, or only polls when it is zero or less. False means that
    // nothing was passed on: the time ran out, the queue was drained, or Wake was called.
    // Translate resets out for every event it sees, so its contents count only when the result is
    // true.
    bool NextEvent(DisplayEvent& out, int timeoutMs) override {
        SDL_Event e;
        for (;;) {
            const int got = timeoutMs > 0 ? SDL_WaitEventTimeout(&e, timeoutMs) : SDL_PollEvent(&e);
            if (!got) {
                return false;
            }
            if (Translate(e, out)) {
                return true;
            }
            // After an event that is not passed on, the loop only polls what is already queued.
            // With a timeout of 50 ms and such an event after 10, the call returns false at about
            // 10 ms unless another event is waiting.
            timeoutMs = 0; // an event we do not pass on ends no wait but its own
            // A wake event ends the call at once and leaves events queued behind it for the next
            // call.
            if (e.type == wakeEvent) {
                return false;
            }
        }
    }

    // Ends a wait in NextEvent by queueing an event that Translate does not recognise. SDL allows
    // pushing events from other threads, so the caller need not be the thread that waits.
    void Wake() override {
        if (wakeEvent == UINT32_MAX) {
            return;
        }
        SDL_Event e{};
        e.type = wakeEvent;
        SDL_PushEvent(&e);
    }

    // System cursors are created on first use and kept until the destructor. If creation fails the
    // slot stays null, the present cursor remains, and the next call tries again.
    void SetCursorShape(DisplayCursor cursor) override {
        const auto index = size_t(cursor);
        if (cursors[index] == nullptr) {
            cursors[index] = SDL_CreateSystemCursor(SystemCursorOf(cursor));
        }
        if (cursors[index] != nullptr && SDL_GetCursor() != cursors[index]) {
            SDL_SetCursor(cursors[index]);
        }
    }

    // Screen coordinates, the same space in which Locate reports the point of an event.
    POINT PointerPosition() override {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        return POINT{x, y};
    }

private:
    struct Native {
        SDL_Window* window = nullptr;
        HWND hwnd = nullptr;
    };

    // A linear search by HWND, as the map is ordered by SDL id. Callers compare the result with
    // natives.end() before using it.
    std::map<Uint32, Native>::iterator Find(HWND window) {
        for (auto it = natives.begin(); it != natives.end(); ++it) {
            if (it->second.hwnd == window) {
                return it;
            }
        }
        return natives.end();
    }

    // The event's window and the point, in window coordinates, on the screen.
    bool Locate(Uint32 windowId, int x, int y, DisplayEvent& out) {
        auto it = natives.find(windowId);
        if (it == natives.end()) {
            return false;
        }
        int left = 0, top = 0;
        // SDL gives points relative to the window, so its position is added: a window at (100, 50)
        // and a point (10, 5) give (110, 55). Returns false for a window not in natives, which
        // drops the event.
        SDL_GetWindowPosition(it->second.window, &left, &top);
        out.window = it->second.hwnd;
        out.at = POINT{left + x, top + y};
        return true;
    }

    // Fills out from one SDL event and returns whether it should be passed on. Pointer and window
    // events need a known window; key events do not.
    bool Translate(const SDL_Event& e, DisplayEvent& out) {
        out = DisplayEvent{};
        out.time = e.common.timestamp;
        switch (e.type) {
        case SDL_MOUSEMOTION:
            out.kind = DisplayEvent::Kind::PointerMove;
            return Locate(e.motion.windowID, e.motion.x, e.motion.y, out);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Buttons beyond left, middle and right, such as the side buttons, are not reported.
            if (e.button.button > 3) {
                return false;
            }
            out.kind = e.type == SDL_MOUSEBUTTONDOWN ? DisplayEvent::Kind::ButtonDown
                                                     : DisplayEvent::Kind::ButtonUp;
            out.button = e.button.button == SDL_BUTTON_LEFT     ? 1
                         : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                : 3;
            return Locate(e.button.windowID, e.button.x, e.button.y, out);
        case SDL_MOUSEWHEEL: {
            out.kind = DisplayEvent::Kind::Wheel;
            // A flipped direction means SDL's values have the opposite sign, so they are negated
            // to keep one meaning for out.wheel.
            out.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            // The point comes from the current mouse state, which SDL gives relative to the window
            // under the pointer.
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            // A purely horizontal scroll has a y of 0 and is dropped here.
            return out.wheel != 0 && Locate(e.wheel.windowID, x, y, out);
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // SDL scancodes are numbered by USB HID usage, so they go to KeyOfUsage unchanged.
            // Keys without a virtual key are dropped.
            const WindowsKey key = KeyOfUsage(int(e.key.keysym.scancode));
            if (key.virtualKey == 0) {
                return false;
            }
            out.kind =
                e.type == SDL_KEYDOWN ? DisplayEvent::Kind::KeyDown : DisplayEvent::Kind::KeyUp;
            out.key = key.virtualKey;
            out.scanCode = key.scanCode;
            out.extended = key.extended;
            out.repeat = e.key.repeat != 0;
            auto it = natives.find(e.key.windowID);
            // A key press is passed on with a null window when its id is unknown, so that a key is
            // not lost with its window.
            out.window = it == natives.end() ? nullptr : it->second.hwnd;
            return true;
        }
        case SDL_WINDOWEVENT: {
            auto it = natives.find(e.window.windowID);
            if (it == natives.end()) {
                return false;
            }
            out.window = it->second.hwnd;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                out.kind = DisplayEvent::Kind::CloseRequest;
                return true;
            // In all of these cases the native window may lack valid pixels, so each is reported
            // as a request to show them again.
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                out.kind = DisplayEvent::Kind::Exposed;
                return true;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                out.kind = DisplayEvent::Kind::FocusGained;
                return true;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                out.kind = DisplayEvent::Kind::FocusLost;
                return true;
            default:
                return false;
            }
        }
        default:
            return false;
        }
    }

    // Arrow, and any value outside the enumeration, ends at the arrow cursor after the switch.
    static SDL_SystemCursor SystemCursorOf(DisplayCursor cursor) {
        switch (cursor) {
        case DisplayCursor::IBeam:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case DisplayCursor::Wait:
            return SDL_SYSTEM_CURSOR_WAIT;
        case DisplayCursor::Cross:
            return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case DisplayCursor::SizeNS:
            return SDL_SYSTEM_CURSOR_SIZENS;
        case DisplayCursor::SizeWE:
            return SDL_SYSTEM_CURSOR_SIZEWE;
        case DisplayCursor::SizeAll:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case DisplayCursor::Hand:
            return SDL_SYSTEM_CURSOR_HAND;
        case DisplayCursor::No:
            return SDL_SYSTEM_CURSOR_NO;
        case DisplayCursor::Arrow:
            break;
        }
        return SDL_SYSTEM_CURSOR_ARROW;
    }

    bool opened = false;
    // UINT32_MAX stands for no wake event; no SDL event type passed through NextEvent is expected
    // to equal it.
    Uint32 wakeEvent = UINT32_MAX;
    // Keyed by SDL window id. An entry exists from CreateNativeWindow until DestroyNativeWindow,
    // and the destructor destroys the windows that remain.
    std::map<Uint32, Native> natives;
    // Indexed by the DisplayCursor value and sized from No, so a shape numbered above No would
    // need a larger array.
    std::array<SDL_Cursor*, size_t(DisplayCursor::No) + 1> cursors{};
};

} // namespace

} // namespace tempowin::display

namespace tempowin::user {

std::unique_ptr<DisplayDriver> CreateDisplayDriver() {
    return std::make_unique<display::SdlDisplay>();
}

} // namespace tempowin::user
