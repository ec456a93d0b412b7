#include "gdi/Dib.h"

#include "gdi/Surface.h"

#include <algorithm>
#include <cstring>

namespace tempowin::gdi {

uint32_t DibView::At(int x, int y) const {
    const uint8_t* row = bits + size_t(bottomUp ? height - 1 - y : y) * stride;
    size_t index = 0;
    switch (bitCount) {
    case 1:
        index = row[x >> 3] >> (7 - (x & 7)) & 1;
        break;
    case 4:
        index = row[x >> 1] >> ((x & 1) ? 0 : 4) & 0xF;
        break;
    case 8:
        index = row[x];
        break;
    case 24: {
        const uint8_t* p = row + size_t(x) * 3;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    default: {
        uint32_t p;
        std::memcpy(&p, row + size_t(x) * 4, 4);
        return p & 0xFFFFFF;
    }
    }
    if (index >= colorCount) {
        return 0;
    }
    const RGBQUAD& q = colors[index];
    return uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
}

bool ReadDibHeader(const BITMAPINFO* info, DibView& view) {
    if (info == nullptr) {
        return false;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biHeight == INT32_MIN) {
        return false;
    }
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
        return false;
    }
    const auto* masks = reinterpret_cast<const DWORD*>(reinterpret_cast<const uint8_t*>(info) +
                                                       sizeof(BITMAPINFOHEADER));
    if (h.biCompression == BI_BITFIELDS) {
        DWORD m[3];
        std::memcpy(m, masks, sizeof m);
        if (bpp != 32 || m[0] != 0xFF0000 || m[1] != 0xFF00 || m[2] != 0xFF) {
            return false;
        }
    } else if (h.biCompression != BI_RGB) {
        return false;
    }
    const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    if (!ReasonableSize(h.biWidth, height)) {
        return false;
    }
    view.width = h.biWidth;
    view.height = int(height);
    view.bottomUp = h.biHeight > 0;
    view.bitCount = bpp;
    view.stride = (size_t(h.biWidth) * size_t(bpp) + 31) / 32 * 4;
    if (bpp <= 8) {
        const size_t full = size_t(1) << bpp;
        view.colorCount = h.biClrUsed == 0 ? full : std::min<size_t>(h.biClrUsed, full);
        view.colors =
            reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
    }
    return true;
}

} // namespace tempowin::gdi
