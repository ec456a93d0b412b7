// Fonts for the GDI calls: fontconfig finds a face for a LOGFONTA, FreeType
// sizes and rasterises it. Matches, faces, sizes and rendered glyphs are cached
// here, bounded. Nothing in this file locks: every call needs GdiLock() held.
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
// be loaded. The pointer is valid until the next call into this file.
const Glyph* FindGlyph(RealizedFont& font, UINT codePage, UINT code, bool isGlyphIndex);

// The sum of the codes' advances; false when a glyph cannot be loaded.
bool AdvanceOf(RealizedFont& font, UINT codePage, const std::vector<UINT>& codes, int64_t& width);

void FlushCaches();

struct CacheCounts {
    size_t glyphs, glyphBytes, glyphByteLimit, fonts, faces, glyphHits, glyphMisses;
};
CacheCounts Counts();

} // namespace tempowin::gdi
