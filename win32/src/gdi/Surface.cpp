/*
 * Allocates zeroed, top-down surfaces of 4 bytes a pixel, refusing unreasonable sizes with null.
 */
#include "gdi/Surface.h"

namespace tempowin::gdi {

namespace {

constexpr int64_t kMaxSurfacePixels = int64_t(1) << 28;
constexpr int kMaxSurfaceSide = 1 << 16;

} // namespace

bool ReasonableSize(int64_t width, int64_t height) {
    // Sides are checked first, which keeps the 64-bit product small. 65536 x 4096 just passes;
    // 65536 x 4097 fails.
    return width > 0 && height > 0 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide &&
           width * height <= kMaxSurfacePixels;
}

std::shared_ptr<Surface> Surface::Make(int width, int height) {
    if (!ReasonableSize(width, height)) {
        return nullptr;
    }
    auto s = std::make_shared<Surface>();
    s->width = width;
    s->height = height;
    s->stride = ptrdiff_t(width) * 4;
    s->owned.assign(size_t(width) * size_t(height) * 4, 0);
    s->origin = s->owned.data();
    return s;
}

} // namespace tempowin::gdi
