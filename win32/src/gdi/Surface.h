// Pixel surfaces, and where a device context's output lands on one. A surface
// is 32 bits a pixel, laid out as a 32-bit DIB is (blue, green, red, unused
// bytes), rows `stride` bytes apart, top row first; its memory is its own or a
// DIB section's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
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

// Whether a surface (or a DIB) of this size may be made: 65536 pixels a side
// and 1 GiB of pixels at most.
bool ReasonableSize(int64_t width, int64_t height);

// COLORREF (0x00BBGGRR) to and from a surface pixel (0x00RRGGBB).
inline uint32_t PixelOf(COLORREF c) {
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}
inline COLORREF ColorOf(uint32_t p) {
    return RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
}

// Where a device context's output lands.
struct DrawingTarget {
    std::shared_ptr<Surface> surface; // null: nowhere
    POINT offset{};                   // surface position of device point (0, 0)
    RECT bounds{};                    // the part of the surface the DC may touch
};

} // namespace tempowin::gdi
