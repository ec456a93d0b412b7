// Helpers for the GDI tests: a screen DC with one font selected, and a memory DC on
// a DIB section whose pixels a test reads back, each released on scope exit.
#pragma once

#include <tempowin/codepage.h>
#include <tempowin/gdi.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gditest {

inline LOGFONTA Font(LONG height, const char* face = "Arial", BYTE charSet = ANSI_CHARSET,
                     LONG weight = FW_NORMAL) {
    LOGFONTA f;
    // Zeroing everything gives fields not set here a known value and, as the copy below stops one
    // short of LF_FACESIZE, leaves a terminator after even the longest name.
    std::memset(&f, 0, sizeof f);
    f.lfHeight = height;
    f.lfWeight = weight;
    f.lfCharSet = charSet;
    std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
    return f;
}

// The file name of a path.
inline std::string BaseName(const std::string& path) {
    // With no slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
    // returned.
    return path.substr(path.find_last_of('/') + 1);
}

// The bytes in a row of a glyph's GGO_BITMAP.
inline size_t Stride(const GLYPHMETRICS& gm) {
    // Rows are padded to 32 bits: 33 pixels give 64 / 32 * 4 = 8 bytes.
    return (size_t(gm.gmBlackBoxX) + 31) / 32 * 4;
}

// Whether pixel (x, y) of a glyph's GGO_BITMAP is set.
inline bool Bit(const std::vector<unsigned char>& bits, const GLYPHMETRICS& gm, size_t x,
                size_t y) {
    // The leftmost pixel is the high bit of its byte: x = 10 is byte 1 under mask 0x20.
    return (bits[y * Stride(gm) + x / 8] & (0x80 >> (x % 8))) != 0;
}

inline MAT2 Identity() {
    MAT2 m;
    std::memset(&m, 0, sizeof m);
    // The matrix entries are fixed-point numbers; value is the whole part, so 1 with a zero
    // fraction is 1.0.
    m.eM11.value = 1;
    m.eM22.value = 1;
    return m;
}

// Owns a font and a screen context for one scope. Copying is ruled out because two copies would
// delete the same handles.
class ScreenFont {
public:
    explicit ScreenFont(const LOGFONTA& f) : font(CreateFontIndirectA(&f)), dc(GetDC(NULL)) {
        kept = SelectObject(dc, font);
    }
    ~ScreenFont() {
        // The earlier font goes back first, so that the font is no longer selected when it is
        // deleted.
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
        // Called without a buffer, this returns the number of bytes needed; the second call fills
        // them. An empty result can mean either an error or a glyph of zero bytes.
        const DWORD size = GetGlyphOutlineA(dc, code, GGO_BITMAP | extra, &gm, 0, NULL, &m);
        if (size == GDI_ERROR) {
            return {};
        }
        std::vector<unsigned char> bits(size);
        GetGlyphOutlineA(dc, code, GGO_BITMAP | extra, &gm, size, bits.data(), &m);
        return bits;
    }
    std::string File() const {
        // The zeroed buffer makes the result an empty string if nothing is written to it.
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

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
// A COLORREF keeps red in its low byte, the reverse of the DIB's pixels, so compare these with
// what At() returns and not with raw memory.
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory DC on a white top-down 32-bit DIB section.
class MemoryCanvas {
public:
    MemoryCanvas(int w, int h) : width(w), height(h) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // The negative height puts row 0 first in memory, which the offset in At() relies on.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        // The call allocates the pixels and sets bits to them. They belong to the bitmap and go
        // when it is deleted.
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        kept = SelectObject(dc, bitmap);
        // Ink() takes white to mean untouched, so the canvas has to start white.
        PatBlt(dc, 0, 0, w, h, WHITENESS);
    }
    ~MemoryCanvas() {
        SelectObject(dc, kept);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    COLORREF At(int x, int y) const {
        uint32_t p;
        // At 32 bits a pixel the rows have no padding: on a canvas 8 wide, (3, 2) is at byte (2 *
        // 8 + 3) * 4 = 76. The point must lie on the canvas, as nothing checks it here.
        std::memcpy(&p, static_cast<const uint8_t*>(bits) + (size_t(y) * width + x) * 4, 4);
        return RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
    }
    // The smallest rectangle holding every pixel that is not white.
    RECT Ink() const {
        // The rectangle starts inside out, so the first inked pixel sets all four sides. A blank
        // canvas returns it as it is, with left at the width and right at 0.
        RECT r{width, height, 0, 0};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (At(x, y) != kWhite) {
                    // Right and bottom are exclusive: a single pixel at (3, 3) gives right and
                    // bottom 4.
                    r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y),
                             std::max<LONG>(r.right, x + 1), std::max<LONG>(r.bottom, y + 1)};
                }
            }
        }
        return r;
    }
    int Count(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                n += At(x, y) == c;
            }
        }
        return n;
    }
    bool SameAs(const MemoryCanvas& other) const {
        // The length comes from this canvas alone, so both must have the same size.
        return std::memcmp(bits, other.bits, size_t(width) * height * 4) == 0;
    }

    int width, height;
    HDC dc;
    HBITMAP bitmap;
    void* bits = nullptr;
    HGDIOBJ kept;
};

// The caller owns the font and must delete it, after taking it out of any context.
inline HFONT MakeFont(LONG height) {
    const LOGFONTA f = Font(height);
    return CreateFontIndirectA(&f);
}

// True only if the colour fills r and appears nowhere else; pixels outside may have any other
// colour. Right and bottom are exclusive, so {4, 5, 10, 8} means x 4 to 9 and y 5 to 7.
inline bool Filled(const MemoryCanvas& c, RECT r, COLORREF color) {
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            if ((c.At(x, y) == color) != inside) {
                return false;
            }
        }
    }
    return true;
}

} // namespace gditest
