#include "gdi/font/Rasteriser.h"

#include <tempowin/gdi.h>

#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <climits>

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
    // The black box is the hinted outline's box rounded out to whole pixels,
    // cut to the cell: nothing of a glyph shows above the font's ascent or
    // below its descent. A box with nothing in it is still reported 1 wide
    // and 1 high, at its origin; it has no bitmap bytes.
    const FT_Pos left = box.xMin & -64;
    const FT_Pos right = (box.xMax + 63) & -64;
    const FT_Pos top = std::min<FT_Pos>((box.yMax + 63) & -64, FT_Pos(font.metrics.tmAscent) * 64);
    const FT_Pos bottom = std::max<FT_Pos>(box.yMin & -64, -FT_Pos(font.metrics.tmDescent) * 64);
    const long width = (right - left) / 64;
    const long height = (top - bottom) / 64;
    GLYPHMETRICS& gm = glyph.metrics;
    gm.gmBlackBoxX = UINT(std::max(1L, width));
    gm.gmBlackBoxY = UINT(std::max(1L, height));
    gm.gmptGlyphOrigin = POINT{LONG(left / 64), LONG(top / 64)};
    gm.gmCellIncX = ClampShort((slot->advance.x + 32) >> 6);
    gm.gmCellIncY = 0;
    glyph.bits.clear();
    if (slot->outline.n_contours == 0 || width <= 0 || height <= 0) {
        return true;
    }
    // The outline is drawn into exactly that box, top row first, each row
    // padded to a multiple of 4 bytes.
    const size_t stride = (size_t(width) + 31) / 32 * 4;
    glyph.bits.assign(stride * size_t(height), 0);
    FT_Bitmap target;
    FT_Bitmap_Init(&target);
    target.width = unsigned(width);
    target.rows = unsigned(height);
    target.pitch = int(stride);
    target.pixel_mode = FT_PIXEL_MODE_MONO;
    target.num_grays = 2;
    target.buffer = glyph.bits.data();
    FT_Outline_Translate(&slot->outline, -left, -bottom);
    return FT_Outline_Get_Bitmap(slot->library, &slot->outline, &target) == 0;
}

} // namespace tempowin::gdi
