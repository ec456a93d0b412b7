// Realizing a logical font: a face matched and opened, sized and measured,
// and the cache of fonts so realized.
#include "gdi/font/RealizedFont.h"

#include "gdi/font/GlyphCache.h"
#include "gdi/font/TextMetrics.h"

#include <tempowin/gdi.h>

#include <algorithm>

namespace tempowin::gdi {

namespace {

// Turns a LOGFONTA into a shared font ready to rasterise, reusing an earlier result when an equal
// key is cached. On a miss, Realize matches a face, opens it, measures it, then gives the font its
// own FreeType size. A failure at one of these steps returns null and caches nothing, so the next
// call tries again.
constexpr size_t kFontLimit = 32;

struct FontKey {
    FaceRequest request;
    LONG height; // after the cap; 0 already replaced by the default
    BYTE underline;
    BYTE strikeOut;
    bool operator==(const FontKey&) const = default;
};

struct FontKeyHash {
    size_t operator()(const FontKey& k) const {
        size_t h = FaceRequestHash()(k.request);
        h = Mix(h, size_t(k.height));
        // The shift keeps the two flags apart: underline alone gives 256, strikeout alone gives 1.
        return Mix(h, size_t(k.underline) << 8 | k.strikeOut);
    }
};

using FontCache = LruCache<FontKey, std::shared_ptr<RealizedFont>, FontKeyHash>;

FontCache& Fonts() {
    static auto* fonts = new FontCache(kFontLimit, SIZE_MAX);
    return *fonts;
}

LONG CappedHeight(LONG height) {
    if (height == 0) {
        return TEMPO_DEFAULT_FONT_CELL;
    }
    // Clamping at both ends keeps the sign, by which MeasureFont tells an em height (negative)
    // from a cell height (positive).
    return std::clamp<LONG>(height, -TEMPO_MAX_FONT_PIXELS, TEMPO_MAX_FONT_PIXELS);
}

} // namespace

std::shared_ptr<RealizedFont> Realize(const LOGFONTA& logical) {
    const FontKey key{RequestFor(logical), CappedHeight(logical.lfHeight), logical.lfUnderline,
                      logical.lfStrikeOut};
    if (auto* cached = Fonts().Find(key)) {
        return *cached;
    }
    FaceMatch match;
    if (!MatchFace(key.request, match)) {
        return nullptr;
    }
    auto font = std::make_shared<RealizedFont>();
    font->face = OpenFace(match);
    if (!font->face) {
        return nullptr;
    }
    font->embolden = match.embolden;
    font->oblique = match.oblique;
    font->file = match.file;
    FT_Face face = font->face->face;
    const FontSize size = MeasureFont(face, logical, key.height, match.embolden, match.weight);
    if (FT_New_Size(face, &font->size) != 0) {
        // Null keeps the destructor from passing a size that was never made to FT_Done_Size.
        font->size = nullptr;
        return nullptr;
    }
    // FT_Set_Pixel_Sizes changes the face's active size, so this font's size must be activated
    // first. The width of 0 means the same as the height.
    if (FT_Activate_Size(font->size) != 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(size.ppem)) != 0) {
        return nullptr;
    }
    font->ppem = int32_t(size.ppem);
    font->metrics = size.metrics;
    Fonts().Insert(key, font, 1);
    return font;
}

const TEXTMETRICA& MetricsOf(const RealizedFont& font) {
    return font.metrics;
}

const std::string& FileOf(const RealizedFont& font) {
    return font.file;
}

void FlushCaches() {
    ForgetGlyphs();
    // Drops only the cache's references; a font a caller still holds lives on with its face.
    Fonts().Clear();
    ForgetFaces();
    ForgetMatches();
}

CacheCounts Counts() {
    const GlyphCounts g = CountGlyphs();
    return CacheCounts{g.glyphs,    g.bytes, g.byteLimit, Fonts().Size(),
                       FaceCount(), g.hits,  g.misses};
}

} // namespace tempowin::gdi
