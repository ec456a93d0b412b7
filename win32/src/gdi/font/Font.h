// The font back end as the GDI calls see it: a logical font realized as a face
// at a size, its metrics, and its glyphs by character code. fontconfig finds
// the face (FaceMatch), FreeType sizes (TextMetrics) and rasterises it
// (Rasteriser); matches, faces, sizes and glyphs are cached, bounded. Nothing
// here locks: every call needs GdiLock() held.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tempowin::gdi {

struct Glyph {
    GLYPHMETRICS metrics;
    // The GGO_BITMAP bytes: 1 bit a pixel, most significant bit leftmost, rows
    // top first, each padded to a multiple of 4 bytes. Empty for a blank glyph.
    std::vector<unsigned char> bits;
};

class RealizedFont;

// The face and size that a logical font resolves to; null when no usable font
// can be found or opened.
std::shared_ptr<RealizedFont> Realize(const LOGFONTA& font);

const TEXTMETRICA& MetricsOf(const RealizedFont& font);
const std::string& FileOf(const RealizedFont& font);

// The glyph of a character code read in codePage, or of a glyph index. A code
// that the font lacks gives its missing-glyph shape. Null when the glyph cannot
// be loaded. The pointer is valid until the next call into the font back end.
const Glyph* FindGlyph(RealizedFont& font, UINT codePage, UINT code, bool isGlyphIndex);

// The sum of the codes' advances; false when a glyph cannot be loaded.
bool AdvanceOf(RealizedFont& font, UINT codePage, const std::vector<UINT>& codes, int64_t& width);

// Forgets every cached match, face, size and glyph.
void FlushCaches();

struct CacheCounts {
    size_t glyphs, glyphBytes, glyphByteLimit, fonts, faces, glyphHits, glyphMisses;
};
CacheCounts Counts();

} // namespace tempowin::gdi
