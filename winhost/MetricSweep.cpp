/*
 * Prints what GDI reports for a list of fonts, one measurement a line. DefaultSweep builds a list,
 * and PrintSweep selects its fonts one after another into a single screen DC to query text
 * metrics, sample text extents and, on request, glyph outlines. Lines for a font start with its
 * KeyOf string, which ties them together. A failed query is counted and the sweep goes on, so the
 * return value is the number of failures.
 */
#include "winhost/MetricSweep.h"

#include <cstdint>
#include <cstring>

namespace stamphost {

namespace {

// Texts whose extents the stamp's box depends on: a time code, and mixed
// case with punctuation, where per-character rounding shows.
const char* const kExtentTexts[] = {"00:00:00:00", "01:23:45:19",
                                    "Take 12b, Shot #7/Ay: ", "WAVE% glyph fit (x)"};

// The 32-bit product is meant to wrap. The XOR comes before the multiply, and swapping them would
// change every hash.
uint32_t Fnv1a(const unsigned char* bytes, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        h = (h ^ bytes[i]) * 16777619u;
    }
    return h;
}

// Underscores keep the key free of spaces, which separate the fields of a line: Liberation Serif,
// bold, italic, height -12 gives Liberation_Serif/700/1/-12.
std::string KeyOf(const SweepFont& f) {
    std::string face = f.face;
    for (char& c : face) {
        if (c == ' ') {
            c = '_';
        }
    }
    return face + "/" + std::to_string(f.weight) + "/" + std::to_string(int(f.italic)) + "/" +
           std::to_string(f.height);
}

void PrintGlyphMetrics(FILE* out, const char* prefix, const GLYPHMETRICS& gm) {
    std::fprintf(out, " %s.bbx=%u %s.bby=%u %s.ox=%ld %s.oy=%ld %s.incx=%d %s.incy=%d", prefix,
                 unsigned(gm.gmBlackBoxX), prefix, unsigned(gm.gmBlackBoxY), prefix,
                 long(gm.gmptGlyphOrigin.x), prefix, long(gm.gmptGlyphOrigin.y), prefix,
                 int(gm.gmCellIncX), prefix, int(gm.gmCellIncY));
}

} // namespace

std::vector<SweepFont> DefaultSweep() {
    std::vector<SweepFont> fonts;
    for (const char* face : {"Arial", "Liberation Serif", "Liberation Mono"}) {
        for (LONG weight : {FW_NORMAL, FW_BOLD}) {
            for (BYTE italic : {BYTE(0), BYTE(1)}) {
                // A negative height asks for a character height, a positive one for a cell height,
                // and zero for the default size. The range holds 221 heights, so the whole sweep
                // is 3 * 2 * 2 * 221 = 2652 fonts.
                for (LONG height = -100; height <= 120; ++height) {
                    fonts.push_back(SweepFont{face, height, weight, italic});
                }
            }
        }
    }
    return fonts;
}

int PrintSweep(FILE* out, const std::vector<SweepFont>& fonts, bool glyphs) {
    MAT2 identity;
    std::memset(&identity, 0, sizeof identity);
    // The value member is the whole part of a fixed-point number, so 1 means 1.0; the memset
    // leaves the other terms zero.
    identity.eM11.value = 1;
    identity.eM22.value = 1;
    std::vector<unsigned char> bits;
    int failures = 0;
    HDC dc = GetDC(NULL);
    for (const SweepFont& f : fonts) {
        LOGFONTA lf;
        std::memset(&lf, 0, sizeof lf);
        lf.lfHeight = f.height;
        lf.lfWeight = f.weight;
        lf.lfItalic = f.italic;
        lf.lfOutPrecision = OUT_OUTLINE_PRECIS;
        lf.lfQuality = PROOF_QUALITY;
        // The copy stops one short of the array, and the memset above supplies the terminator when
        // a face name fills it.
        std::strncpy(lf.lfFaceName, f.face.c_str(), sizeof lf.lfFaceName - 1);
        HFONT font = CreateFontIndirectA(&lf);
        HGDIOBJ kept = SelectObject(dc, font);
        const std::string key = KeyOf(f);
        TEXTMETRICA tm;
        // Zeroed so that a failed query still prints a line of zeros after its failure line.
        std::memset(&tm, 0, sizeof tm);
        if (!GetTextMetricsA(dc, &tm)) {
            std::fprintf(out, "%s failed=GetTextMetricsA\n", key.c_str());
            ++failures;
        }
        std::fprintf(out,
                     "%s tmHeight=%ld tmAscent=%ld tmDescent=%ld tmInternalLeading=%ld "
                     "tmExternalLeading=%ld tmAveCharWidth=%ld tmMaxCharWidth=%ld\n",
                     key.c_str(), long(tm.tmHeight), long(tm.tmAscent), long(tm.tmDescent),
                     long(tm.tmInternalLeading), long(tm.tmExternalLeading),
                     long(tm.tmAveCharWidth), long(tm.tmMaxCharWidth));
        int index = 0;
        for (const char* text : kExtentTexts) {
            SIZE size = {0, 0};
            if (!GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size)) {
                ++failures;
            }
            std::fprintf(out, "%s/extent%d cx=%ld cy=%ld codes=", key.c_str(), index++,
                         long(size.cx), long(size.cy));
            // Hex codes keep the text's own spaces and punctuation out of the line: "00:" prints
            // as 30303A without separators, two digits a character.
            for (const char* c = text; *c; ++c) {
                std::fprintf(out, "%02X", unsigned(static_cast<unsigned char>(*c)));
            }
            std::fputc('\n', out);
        }
        // Covers the 95 printable ASCII codes, 0x20 to 0x7E; with glyphs false the loop never
        // starts.
        for (UINT code = 0x20; glyphs && code < 0x7F; ++code) {
            GLYPHMETRICS metrics, bitmap;
            std::memset(&metrics, 0, sizeof metrics);
            std::memset(&bitmap, 0, sizeof bitmap);
            const DWORD fromMetrics =
                GetGlyphOutlineA(dc, code, GGO_METRICS, &metrics, 0, NULL, &identity);
            // Without a buffer the call returns the bytes the bitmap needs. A glyph with no ink,
            // such as the space, gives 0 and keeps a hash of 0.
            const DWORD size = GetGlyphOutlineA(dc, code, GGO_BITMAP, &bitmap, 0, NULL, &identity);
            uint32_t hash = 0;
            if (size != GDI_ERROR && size > 0) {
                bits.assign(size, 0);
                if (GetGlyphOutlineA(dc, code, GGO_BITMAP, &bitmap, size, bits.data(), &identity) ==
                    GDI_ERROR) {
                    ++failures;
                }
                hash = Fnv1a(bits.data(), bits.size());
            }
            // Adds at most one for a code, even when both queries failed.
            failures += fromMetrics == GDI_ERROR || size == GDI_ERROR;
            std::fprintf(out, "%s/g%02X", key.c_str(), code);
            PrintGlyphMetrics(out, "m", metrics);
            PrintGlyphMetrics(out, "b", bitmap);
            // GDI_ERROR is an unsigned value, so it is printed as -1 explicitly, whatever the
            // width of long.
            std::fprintf(out, " size=%ld bits=%08X\n", size == GDI_ERROR ? -1L : long(size),
                         unsigned(hash));
        }
        // The font must leave the DC before it is deleted, since GDI does not delete a selected
        // font properly.
        SelectObject(dc, kept);
        DeleteObject(font);
    }
    ReleaseDC(NULL, dc);
    return failures;
}

} // namespace stamphost
