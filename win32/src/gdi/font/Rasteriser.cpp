#include "gdi/font/Rasteriser.h"

#include <tempowin/gdi.h>

#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tempowin::gdi {

namespace {

// A glyph wider or higher than this is refused rather than rasterised: the
// height cap keeps real fonts far below it, so only a malformed font gets here.
constexpr long kMaxGlyphPixels = 4 * TEMPO_MAX_FONT_PIXELS;

short ClampShort(long v) {
    return short(std::clamp<long>(v, SHRT_MIN, SHRT_MAX));
}

} // namespace

bool Rasterise(RealizedFont& font, FT_UInt index, bool isGlyphIndex, Glyph& glyph) {
    FT_Face face = font.face->face;
    if (FT_Activate_Size(font.size) != 0) {
        return false;
    }
    // Monochrome targets get the font's own full hinting: crisp 1-bit stems, as
    // GDI's non-antialiased glyphs are. Embedded bitmaps are skipped so every
    // size comes from the outlines.
    const FT_Int32 flags = FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP;
    if (FT_Load_Glyph(face, index, flags) != 0) {
        if (isGlyphIndex || index == 0 || FT_Load_Glyph(face, 0, flags) != 0) {
            return false;
        }
    }
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    if (font.oblique) {
        FT_GlyphSlot_Oblique(slot);
    }
    if (font.embolden) {
        FT_GlyphSlot_Embolden(slot);
    }
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    if ((box.xMax - box.xMin) / 64 > kMaxGlyphPixels ||
        (box.yMax - box.yMin) / 64 > kMaxGlyphPixels) {
        return false;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0 ||
        slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
        return false;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    GLYPHMETRICS& gm = glyph.metrics;
    gm.gmCellIncX = ClampShort((slot->advance.x + 32) >> 6);
    gm.gmCellIncY = 0;
    glyph.bits.clear();
    bool blank = slot->outline.n_contours == 0;
    for (unsigned row = 0; blank && row < bitmap.rows; ++row) {
        const unsigned char* bytes = bitmap.buffer + row * size_t(std::abs(bitmap.pitch));
        blank = std::all_of(bytes, bytes + (bitmap.width + 7) / 8, [](auto b) { return b == 0; });
    }
    if (blank || bitmap.width == 0 || bitmap.rows == 0) {
        // A blank glyph: no bitmap bytes, and the 1 x 1 black box GDI reports.
        gm.gmBlackBoxX = 1;
        gm.gmBlackBoxY = 1;
        gm.gmptGlyphOrigin = POINT{0, 0};
        return true;
    }
    gm.gmBlackBoxX = bitmap.width;
    gm.gmBlackBoxY = bitmap.rows;
    gm.gmptGlyphOrigin = POINT{slot->bitmap_left, slot->bitmap_top};
    const size_t stride = (size_t(bitmap.width) + 31) / 32 * 4;
    const size_t rowBytes = (size_t(bitmap.width) + 7) / 8;
    const size_t pitch = size_t(std::abs(bitmap.pitch));
    glyph.bits.assign(stride * bitmap.rows, 0);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // A negative pitch stores the bottom row first.
        const unsigned source = bitmap.pitch >= 0 ? row : bitmap.rows - 1 - row;
        std::memcpy(glyph.bits.data() + row * stride, bitmap.buffer + source * pitch,
                    std::min(rowBytes, pitch));
    }
    return true;
}

} // namespace tempowin::gdi
