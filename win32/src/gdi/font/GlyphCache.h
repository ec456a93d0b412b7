// Rendered glyphs, kept by everything that changes their bitmap, so repeated
// characters and frames cost little. FindGlyph and AdvanceOf (Font.h) answer
// from here.
#pragma once

#include <cstddef>

namespace tempowin::gdi {

void ForgetGlyphs();

struct GlyphCounts {
    size_t glyphs, bytes, byteLimit, hits, misses;
};
GlyphCounts CountGlyphs();

} // namespace tempowin::gdi
