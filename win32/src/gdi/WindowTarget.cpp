/*
 * Keeps one resolver callback and asks it where a window's output goes. The pointer is copied
 * under GdiLock() and called after the lock is released, so the resolver can take that lock
 * itself.
 */
#include "gdi/WindowTarget.h"

#include "gdi/GdiLock.h"

namespace tempowin::gdi {

namespace {
WindowTargetResolver resolver = nullptr; // under GdiLock()
}

void SetWindowTargetResolver(WindowTargetResolver r) {
    std::lock_guard<std::mutex> lock(GdiLock());
    resolver = r;
}

DrawingTarget ResolveWindowTarget(HWND window, bool nonClient) {
    WindowTargetResolver r;
    {
        std::lock_guard<std::mutex> lock(GdiLock());
        r = resolver;
    }
    DrawingTarget target;
    // A failed resolver may have partly filled target, so a fresh empty one is returned.
    if (r == nullptr || !r(window, nonClient, &target)) {
        return DrawingTarget{};
    }
    return target;
}

} // namespace tempowin::gdi
