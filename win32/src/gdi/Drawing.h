// What the drawing calls share: a device context resolved to the surface it
// writes, with its clipping, and the plotting of clipped pixels. Every
// function here needs GdiLock() held.
#pragma once

#include "gdi/GdiObjects.h"

#include <algorithm>

namespace tempowin::gdi {

struct Canvas {
    DeviceContext* dc = nullptr;
    Surface* surface = nullptr; // null: the output goes nowhere
    RECT clip{};                // surface coordinates, inside the surface
    POINT shift{};              // add to a logical point to get its surface position

    POINT ToSurface(int x, int y) const { return POINT{x + shift.x, y + shift.y}; }
    RECT ToSurface(const RECT& r) const {
        return RECT{r.left + shift.x, r.top + shift.y, r.right + shift.x, r.bottom + shift.y};
    }
    bool Inside(LONG x, LONG y) const {
        return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
    }
    void Plot(LONG x, LONG y, uint32_t pixel) const {
        if (surface != nullptr && Inside(x, y)) {
            surface->Row(y)[x] = pixel;
        }
    }
    // Fills a surface rectangle, clipped.
    void Fill(const RECT& r, uint32_t pixel) const;
    // Inverts (or XORs with mask) a surface rectangle, clipped.
    void Xor(const RECT& r, uint32_t mask) const;
};

// False for an unknown handle.
bool MakeCanvas(HDC dc, Canvas& canvas);

inline RECT Intersection(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        return RECT{};
    }
    return r;
}

inline bool IsEmptyRect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Left-top to right-bottom order, whatever order the corners came in.
inline RECT Normalised(int left, int top, int right, int bottom) {
    return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                std::max(top, bottom)};
}

} // namespace tempowin::gdi
