// Helpers for the GDI tests: a screen DC with one font selected, released on scope exit.
#pragma once

#include <tempowin/codepage.h>
#include <tempowin/gdi.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace gditest {

inline LOGFONTA Font(LONG height, const char* face = "Arial", BYTE charSet = ANSI_CHARSET,
                     LONG weight = FW_NORMAL) {
    LOGFONTA f;
    std::memset(&f, 0, sizeof f);
    f.lfHeight = height;
    f.lfWeight = weight;
    f.lfCharSet = charSet;
    std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
    return f;
}

inline MAT2 Identity() {
    MAT2 m;
    std::memset(&m, 0, sizeof m);
    m.eM11.value = 1;
    m.eM22.value = 1;
    return m;
}

class ScreenFont {
public:
    explicit ScreenFont(const LOGFONTA& f) : font(CreateFontIndirectA(&f)), dc(GetDC(NULL)) {
        kept = SelectObject(dc, font);
    }
    ~ScreenFont() {
        SelectObject(dc, kept);
        DeleteObject(font);
        ReleaseDC(NULL, dc);
    }
    ScreenFont(const ScreenFont&) = delete;
    ScreenFont& operator=(const ScreenFont&) = delete;

    HDC Dc() const { return dc; }
    TEXTMETRICA Metrics() const {
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        return tm;
    }
    // GGO_BITMAP bytes of a code, with its metrics.
    std::vector<unsigned char> Bitmap(UINT code, GLYPHMETRICS& gm, UINT extra = 0) const {
        const MAT2 m = Identity();
        const DWORD size = GetGlyphOutlineA(dc, code, GGO_BITMAP | extra, &gm, 0, NULL, &m);
        if (size == GDI_ERROR) {
            return {};
        }
        std::vector<unsigned char> bits(size);
        GetGlyphOutlineA(dc, code, GGO_BITMAP | extra, &gm, size, bits.data(), &m);
        return bits;
    }
    std::string File() const {
        char path[512] = {};
        TempoGetFontFile(dc, path, sizeof path);
        return path;
    }

private:
    HFONT font;
    HDC dc;
    HGDIOBJ kept;
};

// Sets the ANSI code page for one test and puts 1252 back.
class CodePageScope {
public:
    explicit CodePageScope(UINT page) { TempoSetACP(page); }
    ~CodePageScope() { TempoSetACP(1252); }
    CodePageScope(const CodePageScope&) = delete;
    CodePageScope& operator=(const CodePageScope&) = delete;
};

} // namespace gditest
