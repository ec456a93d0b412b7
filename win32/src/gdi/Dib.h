// Device-independent bitmaps as the drawing calls read them: the header
// checked, the colour table found, pixels read by column and row.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace tempowin::gdi {

struct DibView {
    int width = 0;
    int height = 0; // rows, always positive
    bool bottomUp = true;
    int bitCount = 0;
    size_t stride = 0;
    const RGBQUAD* colors = nullptr;
    size_t colorCount = 0;
    const uint8_t* bits = nullptr;

    // The pixel (0x00RRGGBB) at column x of row y, counting rows from the top;
    // an index past the colour table reads black.
    uint32_t At(int x, int y) const;
};

// False for what is not a 1, 4, 8, 24 or 32-bit uncompressed DIB of a
// reasonable size (32-bit bit fields only in the standard masks). The view's
// bits are the caller's to set.
bool ReadDibHeader(const BITMAPINFO* info, DibView& view);

} // namespace tempowin::gdi
