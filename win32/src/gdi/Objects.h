// GDI objects behind their handles: fonts, brushes, pens and bitmaps. A handle
// is the address of its object and is looked up in a table before use, so a
// stale or foreign handle is refused. Every function here needs GdiLock() held
// unless it says otherwise.
#pragma once

#include "gdi/font/Font.h"
#include "gdi/Surface.h"

#include <windows.h>

#include <memory>

namespace tempowin::gdi {

struct FontObject {
    LOGFONTA logical{};
    bool stock = false;
    // Resolved on first use and kept, so later queries skip the font cache.
    std::shared_ptr<RealizedFont> realized;
};

struct BrushObject {
    bool null = false;
    COLORREF color = 0;
};

struct PenObject {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BitmapObject {
    std::shared_ptr<Surface> surface;
    WORD bitsPixel = 32;
    bool dibSection = false;
};

// Brushes, pens and bitmaps: what a device context draws with.
struct DrawingObject {
    DWORD type = 0; // OBJ_BRUSH, OBJ_PEN or OBJ_BITMAP
    bool stock = false;
    BrushObject brush;
    PenObject pen;
    BitmapObject bitmap;
};

std::shared_ptr<FontObject> FindFont(HGDIOBJ handle);
std::shared_ptr<DrawingObject> FindDrawingObject(HGDIOBJ handle);
// The stock object by its GetStockObject index; null when it is none.
HGDIOBJ StockObject(int object);
// The 1 x 1 monochrome bitmap a new memory DC holds.
HGDIOBJ DefaultBitmap();
HBITMAP RegisterBitmap(std::shared_ptr<Surface> surface, bool dibSection);
// Fonts, brushes, pens and bitmaps alive that are not stock objects.
size_t ObjectCount();

// A solid brush that DeleteObject leaves alone (the system colour brushes).
// Takes GdiLock() itself.
HBRUSH CreatePermanentBrush(COLORREF color);

} // namespace tempowin::gdi
