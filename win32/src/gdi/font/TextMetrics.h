// The metrics GDI reports for a face at a logical font's height: the cell,
// ascent and descent, leadings, character widths and the font's description.
#pragma once

#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace tempowin::gdi {

struct FontSize {
    LONG ppem; // the whole pixels an em that glyphs are rasterised at
    TEXTMETRICA metrics;
};

// height is the logical font's, already capped and never 0; faceWeight that
// of the face found (OpenType scale).
FontSize MeasureFont(FT_Face face, const LOGFONTA& logical, LONG height, bool embolden,
                     int faceWeight);

} // namespace tempowin::gdi
