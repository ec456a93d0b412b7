// Pixels, lines and rectangles, drawn with the device context's pen and brush.
#include "base/RectArithmetic.h"
#include "gdi/Canvas.h"
#include "gdi/GdiLock.h"

#include <algorithm>
#include <cstdlib>

using namespace tempowin;
using namespace tempowin::gdi;

namespace {

// Fills the band of a pen of width w along the inside of r.
void Outline(const Canvas& canvas, const RECT& r, int w, uint32_t pixel) {
    const LONG t =
        std::min<LONG>(w, std::max<LONG>(1, std::min(r.right - r.left, r.bottom - r.top)));
    canvas.Fill(RECT{r.left, r.top, r.right, r.top + t}, pixel);
    canvas.Fill(RECT{r.left, r.bottom - t, r.right, r.bottom}, pixel);
    canvas.Fill(RECT{r.left, r.top + t, r.left + t, r.bottom - t}, pixel);
    canvas.Fill(RECT{r.right - t, r.top + t, r.right, r.bottom - t}, pixel);
}

// The surface pixel at logical (x, y); null when it lies outside the
// clipping, or the DC draws nowhere or is unknown.
uint32_t* PixelAt(HDC dc, int x, int y) {
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return nullptr;
    }
    const POINT p = c.ToSurface(x, y);
    if (c.surface == nullptr || !c.Inside(p.x, p.y)) {
        return nullptr;
    }
    return &c.surface->Row(p.y)[p.x];
}

} // namespace

extern "C" COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color) {
    std::lock_guard<std::mutex> lock(GdiLock());
    uint32_t* pixel = PixelAt(dc, x, y);
    if (pixel == nullptr) {
        return CLR_INVALID;
    }
    *pixel = PixelOf(color);
    return color & 0xFFFFFF;
}

extern "C" COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    std::lock_guard<std::mutex> lock(GdiLock());
    const uint32_t* pixel = PixelAt(dc, x, y);
    return pixel == nullptr ? CLR_INVALID : ColorOf(*pixel);
}

extern "C" BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    std::lock_guard<std::mutex> lock(GdiLock());
    DeviceContext* context = FindDeviceContext(dc);
    if (context == nullptr) {
        return FALSE;
    }
    if (previous != nullptr) {
        *previous = context->drawing.position;
    }
    context->drawing.position = POINT{x, y};
    return TRUE;
}

// Bresenham from the current position, the end point left out as GDI leaves
// it; a wider pen puts a square of its width on each point.
extern "C" BOOL WINAPI LineTo(HDC dc, int x, int y) {
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return FALSE;
    }
    DrawingState& s = c.dc->drawing;
    const POINT from = c.ToSurface(s.position.x, s.position.y);
    const POINT to = c.ToSurface(x, y);
    s.position = POINT{x, y};
    const auto& pen = s.pen;
    if (!pen || pen->pen.style == PS_NULL || c.surface == nullptr) {
        return TRUE;
    }
    const uint32_t pixel = PixelOf(pen->pen.color);
    const int w = pen->pen.width;
    int64_t px = from.x;
    int64_t py = from.y;
    const int64_t dx = std::abs(int64_t(to.x) - px);
    const int64_t dy = -std::abs(int64_t(to.y) - py);
    const int sx = px < to.x ? 1 : -1;
    const int sy = py < to.y ? 1 : -1;
    int64_t err = dx + dy;
    while (px != to.x || py != to.y) {
        if (w <= 1) {
            c.Plot(LONG(px), LONG(py), pixel);
        } else {
            const LONG half = w / 2;
            c.Fill(RECT{LONG(px) - half, LONG(py) - half, LONG(px) - half + w, LONG(py) - half + w},
                   pixel);
        }
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
    return TRUE;
}

// The pen outlines the rectangle inside its edges, the brush fills the rest.
// With a null pen the filled rectangle is one pixel narrower and shorter, as
// documented.
extern "C" BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return FALSE;
    }
    RECT r = c.ToSurface(Normalised(left, top, right, bottom));
    const DrawingState& s = c.dc->drawing;
    const bool nullPen = !s.pen || s.pen->pen.style == PS_NULL;
    int w = 0;
    if (nullPen) {
        r.right -= 1;
        r.bottom -= 1;
    } else {
        w = s.pen->pen.width;
    }
    if (s.brush && !s.brush->brush.null) {
        c.Fill(RECT{r.left + w, r.top + w, r.right - w, r.bottom - w},
               PixelOf(s.brush->brush.color));
    }
    if (!nullPen) {
        Outline(c, r, w, PixelOf(s.pen->pen.color));
    }
    return TRUE;
}
