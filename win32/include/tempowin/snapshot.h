// Extras of our Win32 subset for hosts and tests; the plug-in never includes
// this. A snapshot is a picture of a window as it would appear on a screen:
// its frame, caption and client area and all its visible children, painted
// by the windows themselves through WM_NCPAINT, WM_ERASEBKGND and WM_PAINT
// (BeginPaint, GetDC and GetWindowDC draw into the snapshot while it is
// taken). Take it on the window's own thread, for instance from the
// automation hook of an open dialog.
#pragma once

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TempoSnapshot {
    int width;    // the window rectangle's width
    int height;   // and height
    BYTE* pixels; // red, green, blue, alpha (always 255); rows top first, width * 4 bytes each
} TempoSnapshot;

// Paints `window` (a top-level window, or any window on its own) and its
// children into a new picture. The whole tree is invalidated and painted
// once, parents before children; windows that invalidate themselves while
// painting are painted again, a few rounds at most. FALSE (and an empty
// snapshot) when `window` is not a window or has an empty rectangle. Free the
// pixels with TempoFreeSnapshot.
BOOL TempoSnapshotWindow(HWND window, TempoSnapshot* snapshot);
void TempoFreeSnapshot(TempoSnapshot* snapshot);

#ifdef __cplusplus
}

#include <cstdint>
#include <vector>

namespace tempowin {

struct SnapshotImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // as TempoSnapshot's pixels

    // The pixel at (x, y) as 0xRRGGBB.
    uint32_t At(int x, int y) const {
        const uint8_t* p = rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

inline bool SnapshotWindow(HWND window, SnapshotImage& image) {
    TempoSnapshot s{};
    if (!TempoSnapshotWindow(window, &s)) {
        image = SnapshotImage{};
        return false;
    }
    image.width = s.width;
    image.height = s.height;
    image.rgba.assign(s.pixels, s.pixels + size_t(s.width) * size_t(s.height) * 4);
    TempoFreeSnapshot(&s);
    return true;
}

} // namespace tempowin
#endif
