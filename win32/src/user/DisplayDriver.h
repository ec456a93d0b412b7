// What USER asks of a display back end: native top-level windows that show
// the pixels USER painted, and the person's raw input. The driver knows
// nothing of window procedures, focus or capture; USER turns its events into
// window messages. One driver serves the process, from the thread that opened it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tempowin::user {

struct DisplayEvent {
    enum class Kind {
        None,
        PointerMove,  // `at` is where the pointer is now
        ButtonDown,   // `button` pressed at `at`
        ButtonUp,     // `button` released at `at`
        Wheel,        // `wheel` notches, away from the person positive, at `at`
        KeyDown,      // `key` pressed (`repeat` when held)
        KeyUp,        // `key` released
        CloseRequest, // the system asks `window` to close
        Exposed,      // `window` must be shown again
        FocusGained,  // `window` has the keyboard
        FocusLost,    // `window` lost the keyboard
    };
    Kind kind = Kind::None;
    HWND window = nullptr; // the top-level window it concerns, when there is one
    POINT at{};            // on the screen
    int button = 0;        // 1 left, 2 middle, 3 right
    int wheel = 0;
    UINT key = 0;      // a virtual-key code
    UINT scanCode = 0; // the PC scan code of the key
    bool extended = false;
    bool repeat = false;
    uint32_t time = 0; // milliseconds, for double clicks
    // The modifier keys held when it happened (USER fills these in).
    bool shift = false;
    bool control = false;
    bool alt = false;
};

enum class DisplayCursor { Arrow, IBeam, Wait, Cross, SizeNS, SizeWE, SizeAll, Hand, No };

class DisplayDriver {
public:
    virtual ~DisplayDriver() = default;

    // False and the reason when there is no display to open.
    virtual bool Open(std::string& error) = 0;
    virtual RECT ScreenRect() = 0;

    // A borderless native window covering `rect` on the screen: USER paints
    // every pixel of it, frame and caption included.
    virtual bool CreateNativeWindow(HWND window, const RECT& rect, const std::string& title) = 0;
    virtual void DestroyNativeWindow(HWND window) = 0;
    virtual void PlaceNativeWindow(HWND window, const RECT& rect) = 0;
    virtual void SetNativeTitle(HWND window, const std::string& title) = 0;
    virtual void RaiseNativeWindow(HWND window) = 0;
    // Shows width x height pixels (0x00RRGGBB, rows `stride` bytes apart).
    virtual void Present(HWND window, const uint32_t* pixels, int width, int height,
                         ptrdiff_t stride) = 0;

    // The next event, waiting at most timeoutMs (0: only what is there).
    virtual bool NextEvent(DisplayEvent& event, int timeoutMs) = 0;
    // Makes a waiting NextEvent return; safe from any thread.
    virtual void Wake() = 0;

    virtual void SetCursorShape(DisplayCursor cursor) = 0;
    virtual POINT PointerPosition() = 0;
};

// The process's back end (on SDL2).
std::unique_ptr<DisplayDriver> CreateDisplayDriver();

} // namespace tempowin::user
