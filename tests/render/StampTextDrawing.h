// Stamps drawn the way one render call draws them, for the canvas text tests.
#pragma once

#include "StampCanvasTestSupport.h"

#include "host/CStr.h"
#include "render/StampCanvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace canvastest {

inline const Color kText(1.0f, 0.5f, 0.25f);
inline constexpr PackedRGB kBox = 0x204060;

// What a frame looks like after a stamp: which pixels hold `ink`; every other
// pixel must be the pattern it started with.
inline Mask InkMask(const Bitmap& frame, BMM_Color_64 ink, int ox = 0, int oy = 0) {
    const std::vector<BMM_Color_64> pixels = ReadPixels(frame);
    Mask m;
    m.width = frame.Width();
    m.height = frame.Height();
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            const BMM_Color_64 p = pixels[size_t(y) * m.width + x];
            const bool inked = p == ink;
            if (!inked) {
                EXPECT_EQ(p, Pattern(x + ox, y + oy)) << "pixel " << x << "," << y;
            }
            m.bits.push_back(inked);
        }
    }
    return m;
}

// One render call's worth of canvas work, as the driver makes it.
inline void Stamp(Bitmap& frame, int x, int y, const char* text, const LOGFONTA& font,
                  int drawBackground = 0, HWND window = NULL) {
    StampCanvas canvas(window, &frame);
    canvas.SetDrawColor(kText);
    canvas.SetFont(font);
    canvas.DrawStampText(x, y, CStr(text), drawBackground, kBox);
    canvas.WriteBack();
}

// The text's extent in the font, as GDI measures it for the canvas.
inline SIZE ExtentOf(const char* text, const LOGFONTA& font) {
    HDC dc = GetDC(NULL);
    HFONT f = CreateFontIndirectA(&font);
    HGDIOBJ kept = SelectObject(dc, f);
    SIZE extent{};
    GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &extent);
    SelectObject(dc, kept);
    DeleteObject(f);
    ReleaseDC(NULL, dc);
    return extent;
}

} // namespace canvastest
