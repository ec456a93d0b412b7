/*
 * Resolves a device context into a Canvas and paints clipped rectangles on it. MakeCanvas combines
 * the target's offset, the two origins and the clipping into a shift and a clip, which the drawing
 * calls then use without consulting the context's origins again. Fill and Xor take surface
 * coordinates, so logical rectangles go through ToSurface first.
 */
#include "gdi/Canvas.h"

#include "base/RectArithmetic.h"

#include <algorithm>

namespace tempowin::gdi {

RECT Canvas::ToSurface(const RECT& r) const {
    return Offset(r, shift.x, shift.y);
}

void Canvas::Fill(const RECT& r, uint32_t pixel) const {
    if (surface == nullptr) {
        return;
    }
    const RECT a = Intersection(clip, r);
    for (LONG y = a.top; y < a.bottom; ++y) {
        std::fill(surface->Row(y) + a.left, surface->Row(y) + a.right, pixel);
    }
}

void Canvas::Xor(const RECT& r, uint32_t mask) const {
    if (surface == nullptr) {
        return;
    }
    const RECT a = Intersection(clip, r);
    for (LONG y = a.top; y < a.bottom; ++y) {
        uint32_t* row = surface->Row(y);
        for (LONG x = a.left; x < a.right; ++x) {
            row[x] = (row[x] ^ mask) & 0xFFFFFF;
        }
    }
}

bool MakeCanvas(HDC handle, Canvas& canvas) {
    DeviceContext* dc = FindDeviceContext(handle);
    if (dc == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    canvas.dc = dc;
    const DrawingState& s = dc->drawing;
    // With a target offset of 100, a viewport origin of 10 and a window origin of 5, logical x 20
    // lands at 125.
    canvas.shift = POINT{dc->target.offset.x + s.viewportOrigin.x - s.windowOrigin.x,
                         dc->target.offset.y + s.viewportOrigin.y - s.windowOrigin.y};
    canvas.surface = dc->target.surface.get();
    // A context without a surface is still valid: callers succeed and draw nothing.
    if (canvas.surface == nullptr) {
        canvas.clip = RECT{};
        return true;
    }
    // The clip never exceeds the surface, so Fill and Xor can write rows without checking bounds
    // themselves.
    RECT clip =
        Intersection(dc->target.bounds, RECT{0, 0, canvas.surface->width, canvas.surface->height});
    if (s.clip) {
        clip = Intersection(clip, *s.clip);
    }
    canvas.clip = clip;
    return true;
}

} // namespace tempowin::gdi
