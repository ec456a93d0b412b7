// Pixel surfaces and the drawing state of a device context. A surface is 32
// bits a pixel, laid out as a 32-bit DIB is (blue, green, red, unused bytes),
// rows `stride` bytes apart, top row first; its memory is its own or a DIB
// section's. Every function here needs GdiLock() held.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tempowin::gdi {

struct Surface {
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;      // bytes from one row to the next below it; negative for bottom-up
    uint8_t* origin = nullptr; // the top row
    std::vector<uint8_t> owned;

    // A surface of its own, black; null when the size is unreasonable.
    static std::shared_ptr<Surface> Make(int width, int height);

    uint32_t* Row(int y) { return reinterpret_cast<uint32_t*>(origin + y * stride); }
    const uint32_t* Row(int y) const {
        return reinterpret_cast<const uint32_t*>(origin + y * stride);
    }
};

// COLORREF (0x00BBGGRR) to and from a surface pixel (0x00RRGGBB).
inline uint32_t PixelOf(COLORREF c) {
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}
inline COLORREF ColorOf(uint32_t p) {
    return RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
}

struct BrushObject {
    bool null = false;
    COLORREF color = 0;
};

struct PenObject {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BitmapObject {
    std::shared_ptr<Surface> surface;
    WORD bitsPixel = 32;
    bool dibSection = false;
};

// Brushes, pens and bitmaps behind their handles.
struct DrawingObject {
    DWORD type = 0; // OBJ_BRUSH, OBJ_PEN or OBJ_BITMAP
    bool stock = false;
    BrushObject brush;
    PenObject pen;
    BitmapObject bitmap;
};

// What SaveDC keeps and RestoreDC puts back, the font aside.
struct DrawingState {
    HGDIOBJ brushHandle = nullptr;
    std::shared_ptr<DrawingObject> brush;
    HGDIOBJ penHandle = nullptr;
    std::shared_ptr<DrawingObject> pen;
    HGDIOBJ bitmapHandle = nullptr;
    std::shared_ptr<DrawingObject> bitmap; // memory DCs only
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT position{};
    POINT windowOrigin{};
    POINT viewportOrigin{};
    std::optional<RECT> clip; // the caller's clipping, in surface coordinates
};

// Where a device context's output lands.
struct DrawingTarget {
    std::shared_ptr<Surface> surface; // null: nowhere
    POINT offset{};                   // surface position of device point (0, 0)
    RECT bounds{};                    // the part of the surface the DC may touch
};

// The USER layer tells GDI where a window's output goes: the window's client
// area (or its whole window rectangle for nonClient) inside the surface it is
// being rendered into. Without a resolver, or when it answers false, window
// DCs draw nowhere.
using WindowTargetResolver = bool (*)(HWND window, bool nonClient, DrawingTarget* target);
void SetWindowTargetResolver(WindowTargetResolver resolver);
// Asks the resolver; call without GdiLock() held, as it reads the window table.
DrawingTarget ResolveWindowTarget(HWND window, bool nonClient);

// A solid brush that DeleteObject leaves alone (the system colour brushes).
HBRUSH CreatePermanentBrush(COLORREF color);

} // namespace tempowin::gdi
