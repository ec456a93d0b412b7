// One glyph of a realized font rendered as GDI hands it out: 1-bit, with its
// black box, origin and advance.
#pragma once

#include "gdi/font/RealizedFont.h"

namespace tempowin::gdi {

// Renders glyph `index` (a code the font lacks is index 0, its missing-glyph
// shape). False when the glyph cannot be loaded or is unreasonably large.
bool Rasterise(RealizedFont& font, FT_UInt index, bool isGlyphIndex, Glyph& glyph);

} // namespace tempowin::gdi
