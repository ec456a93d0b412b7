// Text output: the selected font's 1-bit glyphs plotted in the text colour,
// with the colours, background mode and alignment of the device context.
#include "base/RectArithmetic.h"
#include "crt/CodePage.h"
#include "gdi/Canvas.h"
#include "gdi/font/Font.h"
#include "gdi/GdiLock.h"

#include <algorithm>

using namespace tempowin;
using namespace tempowin::gdi;

namespace {

// Draws the text with its reference point at (x, y), within an extra clip
// (surface coordinates) when one is given. Needs GdiLock().
bool DrawString(HDC dc, int x, int y, UINT codePage, const char* text, int count,
                const RECT* opaque, const RECT* extraClip) {
    Canvas c;
    // Fails before anything is painted or the current position moves.
    if (!MakeCanvas(dc, c)) {
        return false;
    }
    DrawingState& s = c.dc->drawing;
    // The rectangle is filled before the empty-string return, so a call with no characters still
    // paints it.
    if (opaque != nullptr) {
        c.Fill(c.ToSurface(*opaque), PixelOf(s.bkColor));
    }
    if (count == 0) {
        return true;
    }
    RealizedFont* font = SelectedFont(dc);
    if (font == nullptr) {
        return false;
    }
    const std::vector<UINT> codes = tempowin::CharacterCodes(codePage, text, count);
    // The width is needed before the first pixel, since centring and right alignment shift the
    // start by it. A glyph that cannot be loaded ends the call here, before any ink is plotted.
    int64_t width = 0;
    if (!AdvanceOf(*font, codePage, codes, width)) {
        return false;
    }
    const TEXTMETRICA& tm = MetricsOf(*font);
    // With TA_UPDATECP the current position replaces x and y altogether.
    const bool updateCp = (s.textAlign & TA_UPDATECP) != 0;
    int64_t left = updateCp ? s.position.x : x;
    const int top0 = updateCp ? s.position.y : y;
    // TA_CENTER contains the TA_RIGHT bit, so the masked value is compared whole rather than bit
    // by bit. With x = 100 and width 50, centred text starts at 75 and right-aligned text at 50.
    switch (s.textAlign & TA_CENTER) {
    case TA_CENTER:
        left -= width / 2;
        break;
    case TA_RIGHT:
        left -= width;
        break;
    default:
        break;
    }
    int64_t baseline = top0 + tm.tmAscent;
    // TA_BASELINE includes the TA_BOTTOM bit, so it must be tested first. With top0 = 100, ascent
    // 12 and descent 3, the baseline is 112 by default, 100 for TA_BASELINE and 97 for TA_BOTTOM.
    if ((s.textAlign & TA_BASELINE) == TA_BASELINE) {
        baseline = top0;
    } else if (s.textAlign & TA_BOTTOM) {
        baseline = int64_t(top0) - tm.tmDescent;
    }
    if (updateCp) {
        s.position.x = LONG(std::clamp<int64_t>(
            (s.textAlign & TA_CENTER) == TA_RIGHT ? left : left + width, INT32_MIN, INT32_MAX));
    }
    // Text that lands nowhere still succeeds, and comes this far so that the current position has
    // moved.
    if (c.surface == nullptr) {
        return true;
    }
    if (extraClip != nullptr) {
        c.clip = Intersection(c.clip, *extraClip);
    }
    const POINT origin = c.ToSurface(0, 0);
    const int64_t cellTop = baseline - tm.tmAscent;
    // The text's cell is filled only when no rectangle was given; otherwise that rectangle is the
    // background.
    if (s.bkMode == OPAQUE && opaque == nullptr) {
        const auto clampL = [](int64_t v) {
            return LONG(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
        };
        c.Fill(RECT{clampL(left + origin.x), clampL(cellTop + origin.y),
                    clampL(left + width + origin.x), clampL(cellTop + tm.tmHeight + origin.y)},
               PixelOf(s.bkColor));
    }
    const uint32_t ink = PixelOf(s.textColor);
    int64_t penX = left + origin.x;
    const int64_t baseY = baseline + origin.y;
    for (UINT code : codes) {
        // Each glyph is looked up again rather than kept from the measuring pass, because a later
        // lookup may evict an earlier one from the cache.
        const Glyph* g = FindGlyph(*font, codePage, code, false);
        if (g == nullptr) {
            return false;
        }
        const GLYPHMETRICS& m = g->metrics;
        if (!g->bits.empty()) {
            // Rows are padded to 4 bytes as Rasterise lays them out: 8 pixels take 4 bytes, 33
            // take 8.
            const size_t stride = (size_t(m.gmBlackBoxX) + 31) / 32 * 4;
            const int64_t gx = penX + m.gmptGlyphOrigin.x;
            const int64_t gy = baseY - m.gmptGlyphOrigin.y;
            for (UINT row = 0; row < m.gmBlackBoxY; ++row) {
                const int64_t py = gy + row;
                // This test and the one on px are the only bounds checks before the write, so
                // c.clip must lie within the surface.
                if (py < c.clip.top || py >= c.clip.bottom) {
                    continue;
                }
                const unsigned char* bits = g->bits.data() + row * stride;
                for (UINT col = 0; col < m.gmBlackBoxX; ++col) {
                    // The leftmost pixel is the top bit: column 10 is byte 1, mask 0x20.
                    if (bits[col >> 3] & (0x80 >> (col & 7))) {
                        const int64_t px = gx + col;
                        if (px >= c.clip.left && px < c.clip.right) {
                            c.surface->Row(int(py))[px] = ink;
                        }
                    }
                }
            }
        }
        // Blank glyphs advance the pen too, which is how a space takes up room.
        penX += m.gmCellIncX;
    }
    return true;
}

} // namespace

extern "C" BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
    if (count < 0 || (text == nullptr && count > 0)) {
        return FALSE;
    }
    const UINT codePage = GetACP();
    std::lock_guard<std::mutex> lock(GdiLock());
    return DrawString(dc, x, y, codePage, text, count, nullptr, nullptr) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect,
                                   LPCSTR text, UINT count, const INT*) {
    // The count is narrowed to int for DrawString, so larger values are refused first.
    if (count > INT32_MAX || (text == nullptr && count > 0)) {
        return FALSE;
    }
    const UINT codePage = GetACP();
    std::lock_guard<std::mutex> lock(GdiLock());
    const RECT* opaque = (options & ETO_OPAQUE) ? rect : nullptr;
    RECT clip{};
    const RECT* extraClip = nullptr;
    if ((options & ETO_CLIPPED) && rect != nullptr) {
        // The rectangle comes in device coordinates but DrawString clips in surface ones, so a
        // canvas is made just to convert it.
        Canvas c;
        if (!MakeCanvas(dc, c)) {
            return FALSE;
        }
        clip = c.ToSurface(*rect);
        extraClip = &clip;
    }
    return DrawString(dc, x, y, codePage, text, int(count), opaque, extraClip) ? TRUE : FALSE;
}
