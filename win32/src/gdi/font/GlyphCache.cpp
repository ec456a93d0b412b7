/*
 * Answers glyph lookups from a bounded cache and rasterises on a miss. FindGlyph builds a key from
 * the face id, size, synthesis flags and character code; on a miss it maps the code to a glyph
 * index, renders it and stores the result. AdvanceOf goes through FindGlyph, so measuring a text
 * also warms the cache for drawing it.
 */
#include "gdi/font/GlyphCache.h"

#include "crt/CodePage.h"
#include "gdi/font/LruCache.h"
#include "gdi/font/Rasteriser.h"

namespace tempowin::gdi {

namespace {

// 16 MiB; whichever of the two limits is passed first starts eviction.
constexpr size_t kGlyphByteLimit = 16u << 20;
constexpr size_t kGlyphLimit = 8192;

// Glyph lookups by index rather than by character code use this "code page".
constexpr UINT kGlyphIndexPage = 0;

// Everything that changes a glyph's bitmap.
struct GlyphKey {
    // The id, not a pointer, so glyphs stay usable after their face is closed and reopened.
    uint32_t faceId;
    int32_t ppem;
    bool embolden;
    bool oblique;
    UINT codePage;
    UINT code;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const {
        size_t h = Mix(k.faceId, size_t(k.ppem));
        // Packs both flags into two bits: embolden alone gives 2, oblique alone 1, both 3.
        h = Mix(h, size_t(k.embolden) << 1 | size_t(k.oblique));
        h = Mix(h, k.codePage);
        return Mix(h, k.code);
    }
};

struct Glyphs {
    LruCache<GlyphKey, Glyph, GlyphKeyHash> cache{kGlyphLimit, kGlyphByteLimit};
    size_t hits = 0;
    size_t misses = 0;
};

Glyphs& TheGlyphs() {
    static Glyphs* glyphs = new Glyphs();
    return *glyphs;
}

} // namespace

const Glyph* FindGlyph(RealizedFont& font, UINT codePage, UINT code, bool isGlyphIndex) {
    Glyphs& g = TheGlyphs();
    const GlyphKey key{font.face->id,
                       font.ppem,
                       font.embolden,
                       font.oblique,
                       isGlyphIndex ? kGlyphIndexPage : codePage,
                       code};
    if (const Glyph* cached = g.cache.Find(key)) {
        ++g.hits;
        return cached;
    }
    ++g.misses;
    FT_UInt index = 0;
    if (isGlyphIndex) {
        index = code;
    } else {
        // A code with no character keeps index 0, the font's missing-glyph shape.
        const char32_t character = CodeToUnicode(codePage, code);
        if (character != kNoCharacter) {
            index = FT_Get_Char_Index(font.face->face, character);
        }
    }
    Glyph glyph{};
    // A failure is not cached, so the same code is tried again next time.
    if (!Rasterise(font, index, isGlyphIndex, glyph)) {
        return nullptr;
    }
    // Counting the struct gives blank glyphs a cost too.
    const size_t cost = sizeof(Glyph) + glyph.bits.size();
    // Points into the cache, where a later insertion may evict it.
    return &g.cache.Insert(key, std::move(glyph), cost);
}

bool AdvanceOf(RealizedFont& font, UINT codePage, const std::vector<UINT>& codes, int64_t& width) {
    width = 0;
    for (UINT code : codes) {
        const Glyph* glyph = FindGlyph(font, codePage, code, false);
        if (glyph == nullptr) {
            // On failure width holds the sum up to the failing code.
            return false;
        }
        width += glyph->metrics.gmCellIncX;
    }
    return true;
}

void ForgetGlyphs() {
    // The hit and miss counters carry on across a flush.
    TheGlyphs().cache.Clear();
}

GlyphCounts CountGlyphs() {
    const Glyphs& g = TheGlyphs();
    return GlyphCounts{g.cache.Size(), g.cache.Cost(), kGlyphByteLimit, g.hits, g.misses};
}

} // namespace tempowin::gdi
