// A device context resolved to the surface it writes, with its clipping, and
// the plotting of clipped pixels: what every drawing call works on. Every
// function here needs GdiLock() held.
#pragma once

#include "gdi/DeviceContext.h"

namespace tempowin::gdi {

struct Canvas {
    DeviceContext* dc = nullptr;
    Surface* surface = nullptr; // null: the output goes nowhere
    RECT clip{};                // surface coordinates, inside the surface
    POINT shift{};              // add to a logical point to get its surface position

    POINT ToSurface(int x, int y) const { return POINT{x + shift.x, y + shift.y}; }
    RECT ToSurface(const RECT& r) const;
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

// False, with the last error set, for an unknown handle.
bool MakeCanvas(HDC dc, Canvas& canvas);

} // namespace tempowin::gdi
