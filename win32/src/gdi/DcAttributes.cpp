// What a device context draws with besides its objects: text and background
// colours, background mode, text alignment, the window and viewport origins,
// and the caller's clipping.
#include "base/RectArithmetic.h"
#include "gdi/Canvas.h"
#include "gdi/GdiLock.h"

using namespace tempowin;
using namespace tempowin::gdi;

namespace {

// Sets one field of a DC's drawing state, handing back what it was; `invalid`
// for an unknown DC.
template <typename Value>
Value Exchange(HDC dc, Value DrawingState::*field, Value value, Value invalid) {
    std::lock_guard<std::mutex> lock(GdiLock());
    DeviceContext* context = FindDeviceContext(dc);
    if (context == nullptr) {
        return invalid;
    }
    const Value previous = context->drawing.*field;
    context->drawing.*field = value;
    return previous;
}

// The reading counterpart of Exchange, with the same lock and the same result for an unknown DC.
template <typename Value> Value Read(HDC dc, Value DrawingState::*field, Value invalid) {
    std::lock_guard<std::mutex> lock(GdiLock());
    DeviceContext* context = FindDeviceContext(dc);
    return context == nullptr ? invalid : context->drawing.*field;
}

// Moves one of a DC's origins to where `to` says, handing back where it was.
template <typename To>
BOOL MoveOrigin(HDC dc, POINT DrawingState::*origin, LPPOINT previous, To to) {
    std::lock_guard<std::mutex> lock(GdiLock());
    DeviceContext* context = FindDeviceContext(dc);
    if (context == nullptr) {
        return FALSE;
    }
    POINT& o = context->drawing.*origin;
    // Copied out before the origin changes, and skipped when the caller does not want it.
    if (previous != nullptr) {
        *previous = o;
    }
    o = to(o);
    return TRUE;
}

// Reuses MoveOrigin with a function that returns the origin unchanged, so the value is read under
// the same lock. A null out fails, as there would be nowhere to put the answer.
BOOL ReadOrigin(HDC dc, POINT DrawingState::*origin, LPPOINT out) {
    if (out == nullptr) {
        return FALSE;
    }
    return MoveOrigin(dc, origin, out, [](POINT o) { return o; });
}

} // namespace

// The top byte is cleared, so a stored colour can never equal CLR_INVALID, and that result always
// means an unknown DC.
extern "C" COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
    return Exchange(dc, &DrawingState::textColor, color & 0xFFFFFF, COLORREF(CLR_INVALID));
}

extern "C" COLORREF WINAPI GetTextColor(HDC dc) {
    return Read(dc, &DrawingState::textColor, COLORREF(CLR_INVALID));
}

extern "C" COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
    return Exchange(dc, &DrawingState::bkColor, color & 0xFFFFFF, COLORREF(CLR_INVALID));
}

extern "C" COLORREF WINAPI GetBkColor(HDC dc) {
    return Read(dc, &DrawingState::bkColor, COLORREF(CLR_INVALID));
}

// Any other mode is refused before the DC is touched. Neither valid mode is 0, so 0 is free to
// mean failure.
extern "C" int WINAPI SetBkMode(HDC dc, int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) {
        return 0;
    }
    return Exchange(dc, &DrawingState::bkMode, mode, 0);
}

extern "C" int WINAPI GetBkMode(HDC dc) {
    return Read(dc, &DrawingState::bkMode, 0);
}

// The flags are stored without a check; GDI_ERROR is returned for an unknown DC.
extern "C" UINT WINAPI SetTextAlign(HDC dc, UINT align) {
    return Exchange(dc, &DrawingState::textAlign, align, UINT(GDI_ERROR));
}

extern "C" UINT WINAPI GetTextAlign(HDC dc) {
    return Read(dc, &DrawingState::textAlign, UINT(GDI_ERROR));
}

// The window origin is subtracted when a point goes to the surface, so setting x to 10 moves later
// output 10 pixels left.
extern "C" BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return MoveOrigin(dc, &DrawingState::windowOrigin, previous, [&](POINT) {
        return POINT{x, y};
    });
}

extern "C" BOOL WINAPI GetWindowOrgEx(HDC dc, LPPOINT origin) {
    return ReadOrigin(dc, &DrawingState::windowOrigin, origin);
}

// The viewport origin is added, so setting x to 10 moves later output 10 pixels right, the
// opposite of the window origin.
extern "C" BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return MoveOrigin(dc, &DrawingState::viewportOrigin, previous, [&](POINT) {
        return POINT{x, y};
    });
}

extern "C" BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT origin) {
    return ReadOrigin(dc, &DrawingState::viewportOrigin, origin);
}

// Adds to the present origin, so repeated calls accumulate: 5 and then 3 give 8.
extern "C" BOOL WINAPI OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
    return MoveOrigin(dc, &DrawingState::viewportOrigin, previous, [&](POINT o) {
        return POINT{o.x + dx, o.y + dy};
    });
}

extern "C" int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return ERROR;
    }
    // The clip is kept in surface coordinates, so changing an origin later does not move it.
    const RECT r = c.ToSurface(Normalised(left, top, right, bottom));
    DrawingState& s = c.dc->drawing;
    // The first call sets the clip and later ones can only narrow it. It is part of the drawing
    // state, so RestoreDC brings back the wider one saved by SaveDC.
    s.clip = s.clip ? Intersection(*s.clip, r) : r;
    // Judged from the caller's clip alone, without regard to the bounds of the surface.
    return IsEmpty(*s.clip) ? NULLREGION : SIMPLEREGION;
}

// Returns the box in logical coordinates by taking the shift off again: a clip from 100 to 300
// with a shift of 100 is reported as 0 to 200.
extern "C" int WINAPI GetClipBox(HDC dc, LPRECT rect) {
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c) || rect == nullptr) {
        return ERROR;
    }
    // Nothing to draw on: the window's own extent, as if it were visible.
    const RECT clip = c.surface == nullptr ? c.dc->target.bounds : c.clip;
    if (IsEmpty(clip)) {
        *rect = RECT{};
        return NULLREGION;
    }
    *rect = Offset(clip, -c.shift.x, -c.shift.y);
    return SIMPLEREGION;
}
