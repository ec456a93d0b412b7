// Block transfers: pattern fills (PatBlt), copies between device contexts
// (BitBlt) and DIBs drawn onto a device context, stretched or not.
#include "base/RectArithmetic.h"
#include "gdi/Canvas.h"
#include "gdi/Dib.h"
#include "gdi/GdiLock.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace tempowin;
using namespace tempowin::gdi;

namespace {

// The operations that read a source. BitBlt sends every other code to Pattern, while StretchDIBits
// refuses it.
bool SourceOp(DWORD rop) {
    return rop == SRCCOPY || rop == SRCINVERT;
}

// The raster operations without a source, on a surface rectangle.
bool Pattern(const Canvas& canvas, const RECT& r, DWORD rop) {
    const auto& brush = canvas.dc->drawing.brush;
    switch (rop) {
    case PATCOPY:
        // With no brush, or a null one, nothing is painted but the call still succeeds.
        if (brush && !brush->brush.null) {
            canvas.Fill(r, PixelOf(brush->brush.color));
        }
        return true;
    case PATINVERT:
        if (brush && !brush->brush.null) {
            canvas.Xor(r, PixelOf(brush->brush.color));
        }
        return true;
    case DSTINVERT:
        // XOR with all 24 colour bits inverts the pixel: 0x00FF00 becomes 0xFF00FF.
        canvas.Xor(r, 0xFFFFFF);
        return true;
    case BLACKNESS:
        canvas.Fill(r, 0);
        return true;
    case WHITENESS:
        canvas.Fill(r, 0xFFFFFF);
        return true;
    default:
        return false;
    }
}

// Draws the source rectangle (rows numbered from the top) of a DIB into a
// logical destination rectangle, nearest pixel; a negative destination
// extent mirrors.
void DrawDib(const Canvas& canvas, const DibView& dib, int x, int y, int width, int height,
             int sourceX, int sourceTop, int sourceWidth, int sourceHeight, DWORD rop) {
    if (canvas.surface == nullptr || width == 0 || height == 0 || sourceWidth <= 0 ||
        sourceHeight <= 0) {
        return;
    }
    // Taken in 64 bits, where the magnitude of the lowest int still fits.
    const int64_t dw = std::abs(int64_t(width));
    const int64_t dh = std::abs(int64_t(height));
    // The top left corner of the covered area. With x 10 and width -4 the area starts at 6 and
    // covers 6 to 9.
    const POINT at = canvas.ToSurface(width < 0 ? x + width : x, height < 0 ? y + height : y);
    const RECT area =
        Intersection(canvas.clip, RECT{at.x, at.y, LONG(std::min<int64_t>(at.x + dw, INT32_MAX)),
                                       LONG(std::min<int64_t>(at.y + dh, INT32_MAX))});
    // Only pixels inside the clip are visited, but j and i count from the unclipped corner, so
    // clipping does not shift or rescale the picture.
    for (LONG py = area.top; py < area.bottom; ++py) {
        int64_t j = py - at.y;
        if (height < 0) {
            j = dh - 1 - j;
        }
        // Maps a destination row to a source row, rounding down. Two source rows stretched over
        // four give 0, 0, 1, 1 for j from 0 to 3. The 64-bit product keeps large extents from
        // overflowing.
        const int64_t sy = int64_t(sourceTop) + j * sourceHeight / dh;
        // Rows outside the DIB leave the destination as it was, and so do columns outside it
        // below.
        if (sy < 0 || sy >= dib.height) {
            continue;
        }
        uint32_t* row = canvas.surface->Row(int(py));
        for (LONG px = area.left; px < area.right; ++px) {
            int64_t i = px - at.x;
            // For a mirrored width the columns are counted from the far end: with dw 4, i of 0
            // becomes 3.
            if (width < 0) {
                i = dw - 1 - i;
            }
            const int64_t sx = int64_t(sourceX) + i * sourceWidth / dw;
            if (sx < 0 || sx >= dib.width) {
                continue;
            }
            const uint32_t p = dib.At(int(sx), int(sy));
            row[px] = rop == SRCINVERT ? (row[px] ^ p) & 0xFFFFFF : p;
        }
    }
}

} // namespace

// Fails for an unknown DC and for a raster operation that Pattern does not know, which includes
// those that need a source.
extern "C" BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return FALSE;
    }
    const RECT r = c.ToSurface(Normalised(x, y, x + width, y + height));
    return Pattern(c, r, rop) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX,
                              int sourceY, DWORD rop) {
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return FALSE;
    }
    const RECT area = c.ToSurface(Normalised(x, y, x + width, y + height));
    // Decided before the source DC is looked up, so a pattern operation works with a null source.
    if (!SourceOp(rop)) {
        return Pattern(c, area, rop) ? TRUE : FALSE;
    }
    Canvas from;
    if (!MakeCanvas(source, from)) {
        return FALSE;
    }
    // A context without a surface has nowhere to read or write, and the call counts as done.
    if (c.surface == nullptr || from.surface == nullptr) {
        return TRUE;
    }
    // A negative extent moves the source corner as well: sourceX 20 with width -5 starts at 15.
    // The result is not mirrored.
    const POINT src =
        from.ToSurface(std::min(sourceX, sourceX + width), std::min(sourceY, sourceY + height));
    const RECT target = Intersection(c.clip, area);
    // Copied out first: source and destination may be the same surface.
    const LONG w = target.right - target.left;
    // The width is held at zero or above, since a negative one converted to size_t would ask for a
    // huge buffer.
    std::vector<uint32_t> row(size_t(std::max<LONG>(w, 0)));
    for (LONG ty = target.top; ty < target.bottom; ++ty) {
        // Offsets are taken from the unclipped area. If clipping removes the first 3 columns,
        // reading starts 3 columns into the source.
        const LONG syy = src.y + (ty - area.top);
        for (LONG i = 0; i < w; ++i) {
            const LONG sxx = src.x + (target.left + i - area.left);
            const bool inside =
                sxx >= 0 && syy >= 0 && sxx < from.surface->width && syy < from.surface->height;
            // Real pixels are masked to 24 bits, so 0xFFFFFFFF cannot be one and can mark a
            // position outside the source.
            row[size_t(i)] = inside ? from.surface->Row(syy)[sxx] & 0xFFFFFF : 0xFFFFFFFF;
        }
        uint32_t* out = c.surface->Row(ty) + target.left;
        for (LONG i = 0; i < w; ++i) {
            if (row[size_t(i)] == 0xFFFFFFFF) {
                continue; // outside the source: left alone
            }
            out[i] = rop == SRCINVERT ? (out[i] ^ row[size_t(i)]) & 0xFFFFFF : row[size_t(i)];
        }
    }
    return TRUE;
}

extern "C" int WINAPI StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX,
                                    int sourceY, int sourceWidth, int sourceHeight,
                                    const void* bits, const BITMAPINFO* info, UINT usage,
                                    DWORD rop) {
    DibView view;
    if (bits == nullptr || usage != DIB_RGB_COLORS || !ReadDibHeader(info, view) ||
        !SourceOp(rop)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    view.bits = static_cast<const uint8_t*>(bits);
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return 0;
    }
    // A bottom-up DIB counts the source's y from its lowest row.
    const int64_t top = view.bottomUp ? int64_t(view.height) - sourceY - sourceHeight : sourceY;
    // DrawDib takes the row as an int, so a value outside that range is refused. For a bottom-up
    // DIB 100 high, sourceY 10 and sourceHeight 20 give a top row of 70.
    if (top < INT32_MIN || top > INT32_MAX) {
        return 0;
    }
    DrawDib(c, view, x, y, width, height, sourceX, int(top), sourceWidth, sourceHeight, rop);
    // The result is the DIB's whole height, not the number of rows drawn; 0 is kept for failure.
    return view.height;
}

extern "C" int WINAPI SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height,
                                        int sourceX, int sourceY, UINT startScan, UINT lines,
                                        const void* bits, const BITMAPINFO* info, UINT usage) {
    DibView view;
    // The unsigned arguments are checked against INT32_MAX because they are converted to int
    // below, and the scan range is added in 64 bits so that it cannot wrap.
    if (bits == nullptr || usage != DIB_RGB_COLORS || !ReadDibHeader(info, view) ||
        width > INT32_MAX || height > INT32_MAX || startScan > INT32_MAX || lines > INT32_MAX ||
        int64_t(startScan) + lines > view.height) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The bits hold only scans startScan .. startScan + lines - 1, counted in
    // memory order (from the bottom row for a bottom-up DIB).
    DibView part = view;
    part.height = int(lines);
    part.bits = static_cast<const uint8_t*>(bits);
    int firstRow = 0; // the part's rows in the whole DIB's top-down numbering
    // In a bottom-up DIB 100 high, startScan 10 with 20 lines holds rows 70 to 89 from the top, so
    // firstRow is 70.
    if (view.bottomUp) {
        firstRow = view.height - int(startScan) - int(lines);
    } else {
        firstRow = int(startScan);
    }
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return 0;
    }
    // Drawing all of that DIB gives a top of 0 here and -70 relative to the part. DrawDib skips
    // the 70 negative rows and those past the part's end, so a band lands at its place in the full
    // picture and bands can be sent one at a time.
    const int64_t top64 =
        view.bottomUp ? int64_t(view.height) - sourceY - int64_t(height) : sourceY;
    if (top64 < INT32_MIN || top64 > INT32_MAX) {
        return 0;
    }
    // Draw from the part, shifting the whole DIB's rows to the part's.
    DrawDib(c, part, x, y, int(width), int(height), sourceX, int(top64) - firstRow, int(width),
            int(height), SRCCOPY);
    return int(lines);
}
