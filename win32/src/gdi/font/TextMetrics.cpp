#include "gdi/font/TextMetrics.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

namespace tempowin::gdi {

namespace {

// Every value rounded here is a few thousand pixels at most (heights are capped).
LONG RoundDiv(double value) {
    return LONG(std::lround(value));
}

} // namespace

// Metrics as GDI defines them: the cell is the font's Windows ascent plus
// descent (OS/2 usWinAscent, usWinDescent); a positive height is that cell, a
// negative one the em. Glyphs are rasterised at a whole number of pixels per em.
FontSize MeasureFont(FT_Face face, const LOGFONTA& logical, LONG height, bool embolden,
                     int faceWeight) {
    const double em = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    double winAscent = face->ascender;
    double winDescent = -double(face->descender);
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    if (winAscent + winDescent <= 0) {
        winAscent = em * 0.8;
        winDescent = em * 0.2;
    }
    const double designCell = winAscent + winDescent;
    LONG ascent, descent, ppem;
    if (height > 0) {
        ppem = std::max<LONG>(1, RoundDiv(height * em / designCell));
        ascent = RoundDiv(height * winAscent / designCell);
        descent = height - ascent;
    } else {
        ppem = -height;
        ascent = RoundDiv(double(ppem) * winAscent / em);
        descent = RoundDiv(double(ppem) * winDescent / em);
    }
    const double scale = double(ppem) / em;

    FontSize size{ppem, TEXTMETRICA{}};
    TEXTMETRICA& tm = size.metrics;
    tm.tmAscent = ascent;
    tm.tmDescent = descent;
    tm.tmHeight = ascent + descent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - ppem);
    if (hhea) {
        // The extra line gap that GDI reports beside the cell.
        const double gap = hhea->Line_Gap - (designCell - (hhea->Ascender - hhea->Descender));
        tm.tmExternalLeading = std::max<LONG>(0, RoundDiv(gap * scale));
        tm.tmMaxCharWidth = RoundDiv(hhea->advance_Width_Max * scale);
    } else {
        tm.tmMaxCharWidth = RoundDiv(double(face->bbox.xMax - face->bbox.xMin) * scale);
    }
    tm.tmAveCharWidth = os2 && os2->version != 0xFFFF ? RoundDiv(os2->xAvgCharWidth * scale)
                                                      : RoundDiv(tm.tmMaxCharWidth / 2.0);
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
