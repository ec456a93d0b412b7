/*
 * Turns a LOGFONTA into a FreeType font at one pixel size and its characters into 1-bit glyph
 * bitmaps, keeping the result of each stage in its own LRU cache. Realize asks fontconfig for a
 * file, opens the face, sizes it and computes the text metrics; FindGlyph then rasterises glyphs
 * from that font on demand, and AdvanceOf sums their widths. Fonts of different sizes share one
 * open face, so a font's FT_Size has to be activated before the face is used for it. The caches
 * take no lock themselves, so callers must hold GdiLock().
 */
#include "gdi/FontCache.h"

#include "crt/CodePage.h"
#include "gdi/LruCache.h"

#include <tempowin/gdi.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <strings.h>
#include <unordered_map>

namespace tempowin::gdi {

namespace {

// A glyph wider or higher than this is refused rather than rasterised: the
// height cap keeps real fonts far below it, so only a malformed font gets here.
constexpr long kMaxGlyphPixels = 4 * TEMPO_MAX_FONT_PIXELS;

// Glyphs are bounded both by number and by bytes (16 MiB), since a large glyph costs far more than
// a small one. The other caches are bounded by number alone, each entry costing 1.
constexpr size_t kGlyphByteLimit = 16u << 20;
constexpr size_t kGlyphLimit = 8192;
constexpr size_t kFontLimit = 32;
constexpr size_t kFaceLimit = 8;
constexpr size_t kMatchLimit = 64;

// Glyph lookups by index rather than by character code use this "code page".
constexpr UINT kGlyphIndexPage = 0;

// The result depends on the order of the calls, so equal values in different fields do not cancel
// out as they would with a plain XOR.
size_t Mix(size_t seed, size_t value) {
    return seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
}

// Initialised once, on first use. A failure is remembered as null and not retried, and OpenFace
// then refuses every face that is not already cached.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

// What fontconfig is asked.
struct FaceRequest {
    std::string family; // UTF-8
    // RequestFor brings this into 1 to 1000, so weights that mean the same share one cache entry.
    LONG weight;
    bool italic;
    BYTE charSet;
    BYTE pitchAndFamily;
    bool operator==(const FaceRequest&) const = default;
};

struct FaceRequestHash {
    size_t operator()(const FaceRequest& r) const {
        size_t h = std::hash<std::string>()(r.family);
        h = Mix(h, size_t(r.weight));
        h = Mix(h, r.italic);
        h = Mix(h, r.charSet);
        return Mix(h, r.pitchAndFamily);
    }
};

struct FaceMatch {
    std::string file;
    int index;
    bool embolden;
    bool oblique;
    // SizeFont reports this as tmWeight unless the bold is synthesised.
    int weight; // of the face found, OpenType scale
};

// Owns one open FreeType face, shared by every RealizedFont made from it. It cannot be copied,
// because two owners would close the same face twice.
struct FaceEntry {
    FT_Face face = nullptr;
    uint32_t id = 0;
    FaceEntry() = default;
    FaceEntry(const FaceEntry&) = delete;
    FaceEntry& operator=(const FaceEntry&) = delete;
    ~FaceEntry() {
        if (face) {
            FT_Done_Face(face);
        }
    }
};

// Underline and strikeout do not change the face or the glyphs, but they are reported in the
// metrics, so fonts that differ in them need separate entries.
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
        // The shift keeps the two bytes apart: underline alone gives 0x100, strikeout alone gives
        // 1.
        return Mix(h, size_t(k.underline) << 8 | k.strikeOut);
    }
};

// Everything that changes a glyph's bitmap.
struct GlyphKey {
    uint32_t faceId;
    // The final pixel size rather than the requested height, so a cell height of 16 and an em
    // height of -14 share bitmaps when both come to 14 pixels per em.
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
        h = Mix(h, size_t(k.embolden) << 1 | size_t(k.oblique));
        h = Mix(h, k.codePage);
        return Mix(h, k.code);
    }
};

} // namespace

// A face at one size, with its metrics. The destructor body runs before the members are destroyed,
// so the size is gone before the shared face can be closed, even when this font is its last owner.
class RealizedFont {
public:
    std::shared_ptr<FaceEntry> face;
    FT_Size size = nullptr;
    int32_t ppem = 0;
    bool embolden = false;
    bool oblique = false;
    TEXTMETRICA metrics{};
    std::string file;

    RealizedFont() = default;
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;
    ~RealizedFont() {
        if (size) {
            FT_Done_Size(size); // before the face it belongs to is released
        }
    }
};

namespace {

struct Caches {
    LruCache<FaceRequest, FaceMatch, FaceRequestHash> matches{kMatchLimit, SIZE_MAX};
    LruCache<std::string, std::shared_ptr<FaceEntry>, std::hash<std::string>> faces{kFaceLimit,
                                                                                    SIZE_MAX};
    LruCache<FontKey, std::shared_ptr<RealizedFont>, FontKeyHash> fonts{kFontLimit, SIZE_MAX};
    LruCache<GlyphKey, Glyph, GlyphKeyHash> glyphs{kGlyphLimit, kGlyphByteLimit};
    // Face ids outlive the face cache, so a face opened again keys the same glyphs.
    std::unordered_map<std::string, uint32_t> faceIds;
    // Running totals, which FlushCaches does not reset.
    size_t glyphHits = 0;
    size_t glyphMisses = 0;
};

Caches& TheCaches() {
    static Caches* caches = new Caches(); // FreeType objects are never torn down at exit
    return *caches;
}

// Keeps the sign, which tells SizeFont whether the height is a cell or an em. Zero becomes the
// default cell height, so both spellings share one cached font.
LONG CappedHeight(LONG height) {
    if (height == 0) {
        return TEMPO_DEFAULT_FONT_CELL;
    }
    return std::clamp<LONG>(height, -TEMPO_MAX_FONT_PIXELS, TEMPO_MAX_FONT_PIXELS);
}

FaceRequest RequestFor(const LOGFONTA& font) {
    // lfFaceName need not hold a terminating zero within its 32 bytes.
    const size_t nameLength = strnlen(font.lfFaceName, LF_FACESIZE);
    FaceRequest r;
    r.family = CodePageToUtf8(GetACP(), font.lfFaceName, nameLength);
    // Zero or a negative weight means "don't care" and becomes 400; 1500 becomes 1000.
    r.weight = font.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(font.lfWeight, 1000);
    // Any nonzero byte counts as italic, so 1 and 255 give equal keys.
    r.italic = font.lfItalic != 0;
    r.charSet = font.lfCharSet;
    r.pitchAndFamily = font.lfPitchAndFamily;
    return r;
}

// Fixed pitch is tested first and wins over the family bits: FF_ROMAN with FIXED_PITCH gives
// monospace, not serif, because column alignment matters more than the style of the letters.
const char* GenericFamily(BYTE pitchAndFamily) {
    if ((pitchAndFamily & 0x03) == FIXED_PITCH) {
        return "monospace";
    }
    switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN:
        return "serif";
    case FF_MODERN:
        return "monospace";
    case FF_SCRIPT:
        return "cursive";
    case FF_DECORATIVE:
        return "fantasy";
    }
    return "sans-serif";
}

// For the East Asian character sets the language steers fontconfig to a font that covers the
// script. Other sets return null and add no language to the pattern.
const char* LanguageOf(BYTE charSet) {
    switch (charSet) {
    case SHIFTJIS_CHARSET:
        return "ja";
    case HANGEUL_CHARSET:
        return "ko";
    case GB2312_CHARSET:
        return "zh-cn";
    case CHINESEBIG5_CHARSET:
        return "zh-tw";
    }
    return nullptr;
}

// The dialog faces of Windows, which Linux does not ship, stand in for one
// another through Arial (Liberation Sans here) before any generic family, as
// GDI's font substitutes have them: their widths are close, so dialog texts
// fit their controls as laid out.
const char* SubstituteFamily(const std::string& family) {
    static const char* const kDialogFaces[] = {"MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2",
                                               "Microsoft Sans Serif"};
    for (const char* face : kDialogFaces) {
        // Compared without regard to case, as Windows compares face names.
        if (strcasecmp(family.c_str(), face) == 0) {
            return "Arial";
        }
    }
    return nullptr;
}

// Asks fontconfig for the nearest installed font. The families are added in order of preference:
// the requested name, its substitute, then the generic one. False means that no file was found,
// and match is then left as it was.
bool MatchFace(const FaceRequest& request, FaceMatch& match) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return false;
    }
    if (!request.family.empty()) {
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(request.family.c_str()));
    }
    if (const char* substitute = SubstituteFamily(request.family)) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(substitute));
    }
    // The face name binds before the generic family, which only fills in
    // for a name that no installed font answers to.
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(GenericFamily(request.pitchAndFamily)));
    // Fontconfig has its own weight scale, so the OpenType weight is converted on the way in and
    // back again on the way out.
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(double(request.weight)));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    if (const char* language = LanguageOf(request.charSet)) {
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    }
    // The configuration's rules have to be applied first and the defaults filled in after them;
    // FcFontMatch expects a pattern prepared by both.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (found == nullptr) {
        return false;
    }
    FcChar8* file = nullptr;
    int index = 0;
    FcBool embolden = FcFalse;
    // These initial values stand when the pattern found lacks the property: an upright, regular
    // face at index 0.
    int slant = FC_SLANT_ROMAN;
    double weight = FC_WEIGHT_REGULAR;
    const bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        // The string belongs to the pattern, so it is copied before the pattern is destroyed.
        match.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden);
        FcPatternGetInteger(found, FC_SLANT, 0, &slant);
        FcPatternGetDouble(found, FC_WEIGHT, 0, &weight);
        match.index = index;
        match.weight = int(FcWeightToOpenTypeDouble(weight));
        // A bold or italic request that the family cannot answer is synthesised.
        match.embolden = embolden || (request.weight >= FW_SEMIBOLD && match.weight < FW_SEMIBOLD);
        // An italic or oblique face is already slanted and must not be slanted again.
        match.oblique = request.italic && slant == FC_SLANT_ROMAN;
    }
    FcPatternDestroy(found);
    return ok;
}

std::shared_ptr<FaceEntry> OpenFace(const FaceMatch& match) {
    Caches& c = TheCaches();
    // One file can hold several faces, so the index is part of the key.
    const std::string key = match.file + '\n' + std::to_string(match.index);
    if (auto* cached = c.faces.Find(key)) {
        return *cached;
    }
    if (Library() == nullptr) {
        return nullptr;
    }
    auto entry = std::make_shared<FaceEntry>();
    if (FT_New_Face(Library(), match.file.c_str(), match.index, &entry->face) != 0) {
        entry->face = nullptr;
        return nullptr;
    }
    // SizeFont divides by units_per_EM and Rasterise accepts outlines only, so other faces are
    // refused here. Returning drops the entry, which closes the face.
    if (!FT_IS_SCALABLE(entry->face) || entry->face->units_per_EM == 0) {
        return nullptr;
    }
    // FindGlyph looks characters up by Unicode code point, so the face needs its Unicode map
    // selected.
    FT_Select_Charmap(entry->face, FT_ENCODING_UNICODE);
    // Ids start at 1, and entries are never removed from the map, so the size plus one is always
    // unused. A key seen before keeps its old id.
    auto id = c.faceIds.try_emplace(key, uint32_t(c.faceIds.size() + 1)).first;
    entry->id = id->second;
    c.faces.Insert(key, entry, 1);
    return entry;
}

// Every value rounded here is a few thousand pixels at most (heights are capped).
LONG RoundDiv(double value) {
    return LONG(std::lround(value));
}

// Metrics as GDI defines them: the cell is the font's Windows ascent plus
// descent (OS/2 usWinAscent, usWinDescent); a positive height is that cell, a
// negative one the em. Glyphs are rasterised at a whole number of pixels per em.
bool SizeFont(RealizedFont& font, const LOGFONTA& logical, LONG height, int faceWeight) {
    // A 16-pixel cell, with an em of 2048, ascent 1854 and descent 434, has a design cell of 2288:
    // ppem is 16 * 2048 / 2288 = 14, ascent 13 and descent 3. A height of -16 makes ppem 16,
    // ascent 14 and descent 3, a cell of 17.
    FT_Face face = font.face->face;
    const double em = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    double winAscent = face->ascender;
    // FreeType's descender is negative below the baseline, while the Windows descent is positive.
    double winDescent = -double(face->descender);
    // FreeType marks a missing OS/2 table with version 0xFFFF. The ascender and descender above
    // stay in use then, or when both Windows values are zero.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    // Keeps the divisions by designCell below from meeting zero when the font's own values are
    // unusable.
    if (winAscent + winDescent <= 0) {
        winAscent = em * 0.8;
        winDescent = em * 0.2;
    }
    const double designCell = winAscent + winDescent;
    LONG ascent, descent, ppem;
    if (height > 0) {
        // A very small cell could round to 0 pixels per em, which would leave nothing to
        // rasterise.
        ppem = std::max<LONG>(1, RoundDiv(height * em / designCell));
        ascent = RoundDiv(height * winAscent / designCell);
        // The remainder, not a second rounding, so that ascent plus descent is exactly the height
        // asked for.
        descent = height - ascent;
    } else {
        ppem = -height;
        ascent = RoundDiv(double(ppem) * winAscent / em);
        descent = RoundDiv(double(ppem) * winDescent / em);
    }
    if (FT_New_Size(face, &font.size) != 0) {
        font.size = nullptr;
        return false;
    }
    // FT_Set_Pixel_Sizes changes the face's active size, so the new one must be activated first or
    // another font sharing the face would be resized. On failure the size stays in font, whose
    // destructor releases it.
    if (FT_Activate_Size(font.size) != 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem)) != 0) {
        return false;
    }
    font.ppem = int32_t(ppem);
    const double scale = double(ppem) / em;

    TEXTMETRICA& tm = font.metrics;
    tm = TEXTMETRICA{};
    tm.tmAscent = ascent;
    tm.tmDescent = descent;
    tm.tmHeight = ascent + descent;
    // The part of the cell beyond the em: a 16-pixel cell at 14 pixels per em gives 2.
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - ppem);
    if (hhea) {
        // The extra line gap that GDI reports beside the cell.
        const double gap = hhea->Line_Gap - (designCell - (hhea->Ascender - hhea->Descender));
        // The line gap is reduced by whatever the Windows cell already adds to the hhea height,
        // and never goes below zero. A gap of 67 units with equal heights, at 16 pixels per em of
        // 2048, is 0.52 and rounds to 1.
        tm.tmExternalLeading = std::max<LONG>(0, RoundDiv(gap * scale));
        tm.tmMaxCharWidth = RoundDiv(hhea->advance_Width_Max * scale);
    } else {
        tm.tmMaxCharWidth = RoundDiv(double(face->bbox.xMax - face->bbox.xMin) * scale);
    }
    tm.tmAveCharWidth = os2 && os2->version != 0xFFFF ? RoundDiv(os2->xAvgCharWidth * scale)
                                                      : RoundDiv(tm.tmMaxCharWidth / 2.0);
    // Synthesised bold reports at least 700: a request for 600 gives 700, one for 800 stays 800.
    tm.tmWeight = font.embolden ? std::max<LONG>(FW_BOLD, logical.lfWeight) : faceWeight;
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
    return true;
}

short ClampShort(long v) {
    return short(std::clamp<long>(v, SHRT_MIN, SHRT_MAX));
}

// Renders one glyph to 1-bit rows, top row first, and fills in its metrics. False means that the
// glyph could not be loaded or rendered, or was too large; the caller then discards the partly
// filled glyph.
bool Rasterise(RealizedFont& font, FT_UInt index, bool isGlyphIndex, Glyph& glyph) {
    FT_Face face = font.face->face;
    // Another font on the same face may have been used last, and loading would then take its size.
    if (FT_Activate_Size(font.size) != 0) {
        return false;
    }
    // Monochrome targets get the font's own full hinting: crisp 1-bit stems, as
    // GDI's non-antialiased glyphs are. Embedded bitmaps are skipped so every
    // size comes from the outlines.
    const FT_Int32 flags = FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP;
    if (FT_Load_Glyph(face, index, flags) != 0) {
        // A character that fails to load falls back to glyph 0, the font's missing-glyph shape. A
        // glyph asked for by index gets no substitute.
        if (isGlyphIndex || index == 0 || FT_Load_Glyph(face, 0, flags) != 0) {
            return false;
        }
    }
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    // Both effects alter the outline, so they have to come before the box is measured and the
    // bitmap rendered.
    if (font.oblique) {
        FT_GlyphSlot_Oblique(slot);
    }
    if (font.embolden) {
        FT_GlyphSlot_Embolden(slot);
    }
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // Checked before rendering, so an absurd outline never makes FreeType allocate its bitmap.
    // Outline coordinates are in 1/64 pixel, hence the division.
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
    // Rounds from 1/64 pixel to the nearest whole one: 480 (7.5 pixels) becomes 512 >> 6 = 8.
    gm.gmCellIncX = ClampShort((slot->advance.x + 32) >> 6);
    gm.gmCellIncY = 0;
    glyph.bits.clear();
    // Only an outline without contours, such as a space, can count as blank here, and only if no
    // rendered bit is set.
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
    // Rows are padded to 4 bytes, as GetGlyphOutline lays out its bitmaps. A width of 33 needs 5
    // bytes of pixels and gets a stride of 8; the padding stays zero from the assign.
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

} // namespace

// Looks for a finished font first, then for a cached match, so a new height of a known face does
// not ask fontconfig again. Returns null when any stage fails; a failed font is not cached, so the
// next call tries again.
std::shared_ptr<RealizedFont> Realize(const LOGFONTA& logical) {
    Caches& c = TheCaches();
    FontKey key{RequestFor(logical), CappedHeight(logical.lfHeight), logical.lfUnderline,
                logical.lfStrikeOut};
    if (auto* cached = c.fonts.Find(key)) {
        return *cached;
    }
    FaceMatch match;
    if (auto* cachedMatch = c.matches.Find(key.request)) {
        match = *cachedMatch;
    } else {
        if (!MatchFace(key.request, match)) {
            return nullptr;
        }
        c.matches.Insert(key.request, match, 1);
    }
    auto font = std::make_shared<RealizedFont>();
    font->face = OpenFace(match);
    if (!font->face) {
        return nullptr;
    }
    font->embolden = match.embolden;
    font->oblique = match.oblique;
    font->file = match.file;
    // The synthesis flags must be set by now, because the metrics read embolden for tmWeight.
    if (!SizeFont(*font, logical, key.height, match.weight)) {
        return nullptr;
    }
    c.fonts.Insert(key, font, 1);
    return font;
}

const TEXTMETRICA& MetricsOf(const RealizedFont& font) {
    return font.metrics;
}
const std::string& FileOf(const RealizedFont& font) {
    return font.file;
}

// Returns a pointer into the glyph cache, to be used before the next call here or a flush, since
// either may evict the glyph. Null means that rasterising failed; this is not cached, so each
// retry counts as another miss.
const Glyph* FindGlyph(RealizedFont& font, UINT codePage, UINT code, bool isGlyphIndex) {
    Caches& c = TheCaches();
    const GlyphKey key{font.face->id,
                       font.ppem,
                       font.embolden,
                       font.oblique,
                       isGlyphIndex ? kGlyphIndexPage : codePage,
                       code};
    if (const Glyph* cached = c.glyphs.Find(key)) {
        ++c.glyphHits;
        return cached;
    }
    ++c.glyphMisses;
    // Index 0 is the missing glyph, so a code with no Unicode character, or one the font lacks,
    // still draws something.
    FT_UInt index = 0;
    if (isGlyphIndex) {
        index = code;
    } else {
        const char32_t character = CodeToUnicode(codePage, code);
        if (character != kNoCharacter) {
            index = FT_Get_Char_Index(font.face->face, character);
        }
    }
    Glyph glyph{};
    if (!Rasterise(font, index, isGlyphIndex, glyph)) {
        return nullptr;
    }
    // Counts the struct as well as the bits, so blank glyphs also use up the byte limit.
    const size_t cost = sizeof(Glyph) + glyph.bits.size();
    return &c.glyphs.Insert(key, std::move(glyph), cost);
}

// Sums whole-pixel advances in 64 bits, so a long string does not overflow. No codes give 0 and
// true; after a false return, width holds only the sum up to the glyph that failed.
bool AdvanceOf(RealizedFont& font, UINT codePage, const std::vector<UINT>& codes, int64_t& width) {
    width = 0;
    for (UINT code : codes) {
        const Glyph* glyph = FindGlyph(font, codePage, code, false);
        if (glyph == nullptr) {
            return false;
        }
        width += glyph->metrics.gmCellIncX;
    }
    return true;
}

// Fonts and faces are held by shared_ptr, so one still in use elsewhere survives until its last
// owner lets go. The face ids are kept, so glyphs cached later for such a font still match its
// file.
void FlushCaches() {
    Caches& c = TheCaches();
    c.glyphs.Clear();
    c.fonts.Clear();
    c.faces.Clear();
    c.matches.Clear();
}

CacheCounts Counts() {
    Caches& c = TheCaches();
    return CacheCounts{c.glyphs.Size(), c.glyphs.Cost(), kGlyphByteLimit, c.fonts.Size(),
                       c.faces.Size(),  c.glyphHits,     c.glyphMisses};
}

} // namespace tempowin::gdi
