// GDI objects behind the handles: fonts and device contexts. A handle is the
// address of its object, and is looked up in a table before use, so a stale or
// foreign handle is refused. Every function here needs GdiLock() held.
#pragma once

#include "gdi/FontCache.h"
#include "gdi/Surface.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace tempowin::gdi {

struct FontObject {
    LOGFONTA logical{};
    bool stock = false;
    // Resolved on first use and kept, so later queries skip the font cache.
    std::shared_ptr<RealizedFont> realized;
};

// A device context records the window it belongs to (null for the screen) and
// what is selected into it. There is no screen to draw on: a window's DC has
// pixels only while the window is rendered into a surface, a memory DC those
// of its selected bitmap.
struct DeviceContext {
    HWND window = NULL;
    HGDIOBJ fontHandle = NULL;
    std::shared_ptr<FontObject> font;
    bool memory = false;
    DrawingTarget target;
    DrawingState drawing;
    struct Saved {
        DrawingState drawing;
        HGDIOBJ fontHandle;
        std::shared_ptr<FontObject> font;
    };
    std::vector<Saved> saved;
};

DeviceContext* FindDeviceContext(HDC dc);
// A new context with the stock font, pen and brush selected, in the table.
HDC RegisterDeviceContext(std::unique_ptr<DeviceContext> context);
void UnregisterDeviceContext(HDC dc);

// Brushes, pens and bitmaps (Drawing.cpp), for the object calls that fonts share.
std::shared_ptr<DrawingObject> FindDrawingObject(HGDIOBJ handle);
HGDIOBJ StockDrawingObject(int object); // null when it is not one of these
// Selects a drawing object; sets *found when the handle is one.
HGDIOBJ SelectDrawingObject(DeviceContext& dc, HGDIOBJ object, bool* found);
// Deletes a drawing object; false when the handle is not one.
bool DeleteDrawingObject(HGDIOBJ object);
// GetObjectA of a drawing object; -1 when the handle is not one.
int DescribeDrawingObject(HGDIOBJ object, int size, void* out);
size_t DrawingObjectCount();
// The realized font selected into dc; null when none can be had.
RealizedFont* SelectedFont(HDC dc);

} // namespace tempowin::gdi
