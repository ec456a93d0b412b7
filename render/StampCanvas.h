// The surface one render call draws its stamp on: a 16-bit working copy of the
// frame, a draw colour and a font. Pixels that nothing draws on go back to the
// bitmap unchanged, alpha included.
#pragma once

#include <windows.h>

#include "host/Bitmap.h"
#include "host/Color.h"
#include "host/CStr.h"

#include <cstdint>

class StampCanvas {
public:
    StampCanvas(HWND window, Bitmap* bitmap);
    ~StampCanvas();
    StampCanvas(const StampCanvas&) = delete;
    StampCanvas& operator=(const StampCanvas&) = delete;

    virtual void WriteBack();

    void SetDrawColor(Color colour);
    PackedRGB GetDrawColorPacked();
    void SetDrawColorPacked(PackedRGB colour);
    void SetFont(LOGFONTA newFont);

    void FillSpan(float x, float y, float count);
    void FillRect(float x0, float y0, float x1, float y1);
    void PlotBitRows(int32_t left, int32_t top, int32_t bytesPerRow, int32_t rows,
                     const BYTE* bits);
    // The text with the top-left corner of its cell box at (x, y).
    void DrawStampText(int32_t x, int32_t y, CStr text, int32_t drawBackground,
                       PackedRGB background);

    // For tests and the render driver's callers: the working copy and its size.
    const BMM_Color_64* Pixels() const { return pixels; }
    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    BMM_Color_64 DrawColor() const { return drawColor; }
    const LOGFONTA& Font() const { return font; }

private:
    void ReadFrame();
    void Plot(int64_t column, int64_t row);

    HWND window;
    Bitmap* bitmap;
    BMM_Color_64* pixels;
    BMM_Color_64 drawColor;
    int32_t width;
    int32_t height;
    LOGFONTA font;
};
