#include "render/StampCanvas.h"

#include "render/ColorEncoding.h"

#include <ctype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const BMM_Color_64 kWhite = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

LOGFONTA DefaultFont() {
    LOGFONTA f;
    std::memset(&f, 0, sizeof f);
    f.lfHeight = 28;
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = HANGEUL_CHARSET;
    f.lfOutPrecision = OUT_STROKE_PRECIS;
    f.lfClipPrecision = CLIP_STROKE_PRECIS;
    f.lfQuality = DRAFT_QUALITY;
    f.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    std::memcpy(f.lfFaceName, "Arial", 5);
    return f;
}

int32_t ClampToInt32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void ReportMemoryError(HWND window) {
    MessageBoxA(window, "Unable to allocate memory.", "Memory Error", MB_OK | MB_ICONERROR);
}

// The steps i = 0, 1, 2, ... of a run from `start` that can land in [0, limit):
// the first and one past the last, both whole numbers. Finding them directly
// keeps a huge or far-off run from costing more than the frame is wide.
bool StepsInside(double start, double count, double limit, double& first, double& last) {
    if (!(count > 0.0) || !(start < limit)) {
        return false; // also NaN
    }
    first = std::max(0.0, std::ceil(-start));
    last = std::min(std::ceil(count), std::ceil(limit - start));
    return first < last;
}

} // namespace

StampCanvas::StampCanvas(HWND w, Bitmap* b)
    : window(w), bitmap(b), pixels(nullptr), drawColor(kWhite), width(0), height(0),
      font(DefaultFont()) {
    if (const BitmapStorage* storage = bitmap->Storage()) {
        width = storage->Width();
        height = storage->Height();
    }
    ReadFrame();
}

StampCanvas::~StampCanvas() {
    std::free(pixels);
}

void StampCanvas::ReadFrame() {
    const BitmapStorage* storage = bitmap->Storage();
    if (storage == nullptr || width == 0 || height == 0) {
        return;
    }
    const size_t count = size_t(width) * size_t(height);
    if (count / size_t(width) != size_t(height)) {
        ReportMemoryError(window); // more pixels than the address space holds
        return;
    }
    pixels = static_cast<BMM_Color_64*>(std::calloc(count, sizeof(BMM_Color_64)));
    if (pixels == nullptr) {
        // Without a working copy nothing is drawn and nothing is written back,
        // so the frame leaves unchanged; the user is told why the stamp is missing.
        ReportMemoryError(window);
        return;
    }
    for (int32_t y = 0; y < height; ++y) {
        storage->GetPixels(0, y, width, pixels + size_t(y) * size_t(width));
    }
}

void StampCanvas::WriteBack() {
    const BitmapStorage* storage = bitmap->Storage();
    if (storage == nullptr || pixels == nullptr) {
        return;
    }
    // The storage is read again, but never past the rows and columns copied
    // at construction, so a bitmap that changed size meanwhile is not overrun.
    const int32_t rows = std::min<int32_t>(storage->Height(), height);
    const int32_t columns = std::min<int32_t>(storage->Width(), width);
    for (int32_t y = 0; y < rows; ++y) {
        bitmap->PutPixels(0, y, columns, pixels + size_t(y) * size_t(width));
    }
}

void StampCanvas::SetDrawColor(Color colour) {
    drawColor = ColorToPixel64(colour);
}

PackedRGB StampCanvas::GetDrawColorPacked() {
    return Pixel64ToPacked(drawColor);
}

void StampCanvas::SetDrawColorPacked(PackedRGB colour) {
    drawColor = ColorToPixel64(Color(colour));
}

void StampCanvas::SetFont(LOGFONTA newFont) {
    font = newFont;
}

void StampCanvas::Plot(int64_t column, int64_t row) {
    if (column >= 0 && column < width && row >= 0 && row < height) {
        pixels[size_t(row) * size_t(width) + size_t(column)] = drawColor;
    }
}

void StampCanvas::FillSpan(float x, float y, float count) {
    if (pixels == nullptr || !(y >= 0.0f && y < float(height))) {
        return;
    }
    double first, last;
    if (!StepsInside(x, count, width, first, last)) {
        return;
    }
    BMM_Color_64* row = pixels + size_t(std::trunc(y)) * size_t(width);
    const int64_t steps = int64_t(last - first);
    for (int64_t k = 0; k < steps; ++k) {
        const double c = double(x) + (first + double(k));
        if (c >= 0.0 && c < double(width)) {
            row[size_t(std::trunc(c))] = drawColor;
        }
    }
}

void StampCanvas::FillRect(float x0, float y0, float x1, float y1) {
    if (x1 < x0) {
        std::swap(x0, x1);
    }
    if (y1 < y0) {
        std::swap(y0, y1);
    }
    const float w = x1 - x0;
    const float h = y1 - y0;
    // Rows g = 0 ... h inclusive; only those that can meet the frame are visited.
    double first, last;
    if (!StepsInside(y0, std::floor(double(h)) + 1.0, height, first, last)) {
        return;
    }
    const int64_t steps = int64_t(last - first);
    for (int64_t k = 0; k < steps; ++k) {
        FillSpan(x0, float(double(y0) + (first + double(k))), w);
    }
}

void StampCanvas::PlotBitRows(int32_t left, int32_t top, int32_t bytesPerRow, int32_t rows,
                              const BYTE* bits) {
    if (pixels == nullptr || bits == nullptr || rows <= 0 || bytesPerRow <= 0) {
        return;
    }
    for (int32_t k = 0; k < rows; ++k) {
        const int64_t row = int64_t(top) + k;
        if (row < 0 || row >= height) {
            continue; // a row outside the frame plots nothing
        }
        const BYTE* source = bits + size_t(k) * size_t(bytesPerRow);
        int64_t column = left;
        for (int32_t i = 0; i < bytesPerRow; ++i, column += 8) {
            const unsigned packed = source[i];
            if (packed == 0) {
                continue;
            }
            for (int bit = 0; bit < 8; ++bit) {
                if (packed & (0x80u >> bit)) {
                    Plot(column + bit, row);
                }
            }
        }
    }
}

void StampCanvas::DrawStampText(int32_t x, int32_t y, CStr text, int32_t drawBackground,
                                PackedRGB background) {
    MAT2 identity;
    std::memset(&identity, 0, sizeof identity);
    identity.eM11.value = 1;
    identity.eM22.value = 1;

    HFONT gdiFont = CreateFontIndirectA(&font);
    HDC dc = GetDC(window);
    HGDIOBJ kept = SelectObject(dc, gdiFont);

    TEXTMETRICA metrics;
    std::memset(&metrics, 0, sizeof metrics);
    GetTextMetricsA(dc, &metrics);
    const int n = text.Length();
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, text.data(), n, &extent);

    if (drawBackground != 0) {
        const PackedRGB saved = GetDrawColorPacked();
        SetDrawColorPacked(background);
        // Formed in 64 bits: a box near the edge of the integer range must
        // not wrap round to cover the frame.
        FillRect(float(x), float(y), float(int64_t(x) + extent.cx), float(int64_t(y) + extent.cy));
        SetDrawColorPacked(saved);
    }

    const int64_t baseline = int64_t(metrics.tmAscent) + metrics.tmExternalLeading;
    int64_t px = x;
    int64_t py = y;
    for (int64_t i = 0; i < n;) {
        const unsigned b = static_cast<unsigned char>(text[int(i)]);
        UINT code;
        if (isleadbyte(int(b))) {
            // At the last position the trail byte is the terminating zero.
            code = b * 256u + static_cast<unsigned char>(text[int(i + 1)]);
            i += 2;
        } else {
            code = b;
            i += 1;
        }

        GLYPHMETRICS gm;
        std::memset(&gm, 0, sizeof gm);
        GetGlyphOutlineA(dc, code, GGO_METRICS, &gm, 0, NULL, &identity);
        const DWORD size = GetGlyphOutlineA(dc, code, GGO_BITMAP, &gm, 0, NULL, &identity);
        if (size == GDI_ERROR) {
            ReportMemoryError(window);
            break;
        }
        HGLOBAL blockA = GlobalAlloc(GMEM_ZEROINIT, size);
        BYTE* bitsA = blockA ? static_cast<BYTE*>(GlobalLock(blockA)) : NULL;
        if (bitsA == NULL) {
            GlobalFree(blockA);
            ReportMemoryError(window);
            break;
        }
        GetGlyphOutlineA(dc, code, GGO_BITMAP, &gm, size, bitsA, &identity);
        HGLOBAL blockB = GlobalAlloc(GMEM_ZEROINIT, size);
        BYTE* bitsB = blockB ? static_cast<BYTE*>(GlobalLock(blockB)) : NULL;
        if (bitsB == NULL) {
            GlobalFree(blockB);
            GlobalUnlock(blockA);
            GlobalFree(blockA);
            ReportMemoryError(window);
            break;
        }

        // Drop each row's padding to the 4-byte boundary. Only rows that lie
        // wholly inside the size GDI gave are taken: a blank glyph has size 0
        // and a black box of 1 x 1, and then nothing is read, copied or plotted.
        const uint64_t rowBytes = (uint64_t(gm.gmBlackBoxX) + 7) / 8;
        const uint64_t stride = (rowBytes + 3) / 4 * 4;
        const uint64_t rows = stride == 0 ? 0 : std::min<uint64_t>(gm.gmBlackBoxY, size / stride);
        for (uint64_t r = 0; r < rows; ++r) {
            std::memcpy(bitsB + r * rowBytes, bitsA + r * stride, size_t(rowBytes));
        }
        PlotBitRows(ClampToInt32(px + gm.gmptGlyphOrigin.x),
                    ClampToInt32(py + baseline - gm.gmptGlyphOrigin.y),
                    ClampToInt32(int64_t(rowBytes)), ClampToInt32(int64_t(rows)), bitsB);

        px += gm.gmCellIncX;
        py += gm.gmCellIncY;
        GlobalUnlock(blockA);
        GlobalFree(blockA);
        GlobalUnlock(blockB);
        GlobalFree(blockB);
    }

    SelectObject(dc, kept);
    DeleteObject(gdiFont);
    ReleaseDC(window, dc);
}
