// Extras of the GDI layer for hosts, tests and benchmarks; the plug-in never includes this.
#pragma once

#include <windef.h>
#include <wingdi.h>

#ifdef __cplusplus
extern "C" {
#endif

// Font heights beyond this many pixels (cell or em, either sign) are drawn at
// this size: a glyph then needs a few megabytes at most.
#define TEMPO_MAX_FONT_PIXELS 4096
// The cell height that lfHeight 0 asks for.
#define TEMPO_DEFAULT_FONT_CELL 16

// Forgets every cached font match, face, size and glyph (a cold start).
void TempoFlushFontCache(void);

// Writes the path of the font file that the font selected into dc resolves
// to; returns its length, or 0 when dc has no usable font. At most size - 1
// characters and a terminating zero are written.
int TempoGetFontFile(HDC dc, char* path, int size);

// The face GDI draws a logical font with, as CreateFontIndirectA resolves
// it: its family and style names (UTF-8) and file; requested when it is the
// family asked for, standIn when the font configuration binds its family to
// the one asked for by name (a metric twin: Arial drawn with Liberation
// Sans); neither means a fallback. FALSE when no face answers at all.
typedef struct TempoFontMatch {
    char family[128];
    char style[64];
    char file[512];
    BOOL requested;
    BOOL standIn;
    BOOL syntheticBold;   // a bold asked for that the face has not: drawn thicker
    BOOL syntheticItalic; // an italic asked for that the face has not: slanted
} TempoFontMatch;
BOOL TempoMatchFont(const LOGFONTA* font, TempoFontMatch* match);

// Calls proc once for every scalable face installed, sorted by family and
// style (UTF-8); returns how many.
typedef void (*TempoFontFaceProc)(const char* family, const char* style, void* context);
int TempoEnumFontFaces(TempoFontFaceProc proc, void* context);

typedef struct TempoGdiCacheStats {
    SIZE_T glyphs;
    SIZE_T glyphBytes;
    SIZE_T glyphByteLimit;
    SIZE_T fonts;
    SIZE_T faces;
    SIZE_T glyphHits;
    SIZE_T glyphMisses;
} TempoGdiCacheStats;
void TempoGetGdiCacheStats(TempoGdiCacheStats* stats);

// Device contexts and fonts alive that are not stock objects, to show that a
// path releases what it made.
SIZE_T TempoGdiObjectCount(void);

#ifdef __cplusplus
}
#endif
