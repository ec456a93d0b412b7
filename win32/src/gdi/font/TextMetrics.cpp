#include "gdi/font/TextMetrics.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdint>

namespace tempowin::gdi {

namespace {

// Font units scaled to pixels at ppem, a half rounded up: GDI rounds each
// metric on its own from the font's units, not from one another.
LONG Scaled(int64_t units, LONG ppem, int64_t em) {
    const int64_t twice = 2 * units * ppem + em;
    const int64_t divisor = 2 * em;
    return LONG(twice >= 0 ? twice / divisor : -((divisor - 1 - twice) / divisor));
}

} // namespace

// Metrics as GDI gives them. The cell is the font's Windows ascent plus
// descent (OS/2 usWinAscent, usWinDescent). A negative height is the em; a
// positive one asks for the cell, and gets the nearest whole pixels an em
// whose cell, rounded, is no taller. Ascent, descent, internal leading (the
// cell less the em), external leading (the line gap beyond the cell), the
// average width and the widest extent of the font's bounding box are each
// scaled from font units at that em and rounded on their own, so the cell
// height can come out a pixel off the height asked for.
FontSize MeasureFont(FT_Face face, const LOGFONTA& logical, LONG height, bool embolden,
                     int faceWeight) {
    const int64_t em = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    int64_t winAscent = face->ascender;
    int64_t winDescent = -int64_t(face->descender);
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    if (winAscent + winDescent <= 0) {
        winAscent = em * 4 / 5;
        winDescent = em / 5;
    }
    const int64_t cell = winAscent + winDescent;
    LONG ppem = -height;
    if (height > 0) {
        ppem = Scaled(height, LONG(em), cell);
        if (Scaled(cell, ppem, em) > height) {
            --ppem;
        }
        ppem = std::max<LONG>(1, ppem);
    }

    FontSize size{ppem, TEXTMETRICA{}};
    TEXTMETRICA& tm = size.metrics;
    tm.tmAscent = Scaled(winAscent, ppem, em);
    tm.tmDescent = Scaled(winDescent, ppem, em);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = Scaled(cell - em, ppem, em);
    if (hhea) {
        const int64_t gap = int64_t(hhea->Ascender) - hhea->Descender + hhea->Line_Gap - cell;
        tm.tmExternalLeading = std::max<LONG>(0, Scaled(gap, ppem, em));
    }
    tm.tmMaxCharWidth = Scaled(int64_t(face->bbox.xMax) - face->bbox.xMin, ppem, em);
    tm.tmAveCharWidth = os2 && os2->version != 0xFFFF ? Scaled(os2->xAvgCharWidth, ppem, em)
                                                      : (tm.tmMaxCharWidth + 1) / 2;
    tm.tmWeight = embolden ? std::max<LONG>(FW_BOLD, logical.lfWeight) : faceWeight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = logical.lfItalic ? 0xFF : 0;
    tm.tmUnderlined = logical.lfUnderline ? 0xFF : 0;
    tm.tmStruckOut = logical.lfStrikeOut ? 0xFF : 0;
    // TMPF_FIXED_PITCH is set for a variable-pitch font, as GDI defines it.
    tm.tmPitchAndFamily = BYTE((logical.lfPitchAndFamily & 0xF0) | TMPF_VECTOR | TMPF_TRUETYPE |
                               (FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = logical.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : logical.lfCharSet;
    return size;
}

} // namespace tempowin::gdi
