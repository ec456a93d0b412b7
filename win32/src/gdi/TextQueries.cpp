// Text metrics, text extent and glyph bitmaps of the font selected into a DC.
// Character codes are read in the current ANSI code page.
#include "crt/CodePage.h"
#include "gdi/DeviceContext.h"
#include "gdi/font/Font.h"
#include "gdi/GdiLock.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace tempowin::gdi;

namespace {

bool IsIdentity(const MAT2& m) {
    return m.eM11.value == 1 && m.eM11.fract == 0 && m.eM22.value == 1 && m.eM22.fract == 0 &&
           m.eM12.value == 0 && m.eM12.fract == 0 && m.eM21.value == 0 && m.eM21.fract == 0;
}

} // namespace

extern "C" BOOL WINAPI GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics) {
    if (metrics == nullptr) {
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(GdiLock());
    RealizedFont* font = SelectedFont(dc);
    if (font == nullptr) {
        return FALSE;
    }
    *metrics = MetricsOf(*font);
    return TRUE;
}

extern "C" BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size) {
    if (size == nullptr || count < 0 || (text == nullptr && count > 0)) {
        return FALSE;
    }
    const UINT codePage = GetACP();
    std::lock_guard<std::mutex> lock(GdiLock());
    RealizedFont* font = SelectedFont(dc);
    if (font == nullptr) {
        return FALSE;
    }
    int64_t width = 0;
    if (!AdvanceOf(*font, codePage, tempowin::CharacterCodes(codePage, text, count), width)) {
        return FALSE;
    }
    size->cx = LONG(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
    size->cy = MetricsOf(*font).tmHeight;
    return TRUE;
}

// GGO_METRICS and GGO_BITMAP (either with GGO_GLYPH_INDEX) under the identity
// transform. GGO_METRICS returns the size the bitmap would need. Any other
// format or transform, a missing metrics record, or a buffer too small for the
// bitmap gives GDI_ERROR.
extern "C" DWORD WINAPI GetGlyphOutlineA(HDC dc, UINT code, UINT format, LPGLYPHMETRICS metrics,
                                         DWORD bufferSize, LPVOID buffer, const MAT2* transform) {
    const bool isGlyphIndex = (format & GGO_GLYPH_INDEX) != 0;
    format &= ~UINT(GGO_GLYPH_INDEX);
    if (metrics == nullptr || transform == nullptr || !IsIdentity(*transform) ||
        (format != GGO_METRICS && format != GGO_BITMAP)) {
        return GDI_ERROR;
    }
    const UINT codePage = GetACP();
    std::lock_guard<std::mutex> lock(GdiLock());
    RealizedFont* font = SelectedFont(dc);
    if (font == nullptr) {
        return GDI_ERROR;
    }
    const Glyph* glyph = FindGlyph(*font, codePage, code, isGlyphIndex);
    if (glyph == nullptr) {
        return GDI_ERROR;
    }
    *metrics = glyph->metrics;
    const DWORD needed = DWORD(glyph->bits.size());
    // A blank glyph has no bytes to copy, and no bitmap to copy them from.
    if (format == GGO_METRICS || buffer == nullptr || bufferSize == 0 || needed == 0) {
        return needed;
    }
    if (bufferSize < needed) {
        return GDI_ERROR;
    }
    std::memcpy(buffer, glyph->bits.data(), needed);
    return needed;
}
