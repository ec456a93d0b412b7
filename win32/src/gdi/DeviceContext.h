// Device contexts and their state. A DC records the window it belongs to (null
// for the screen) and what is selected into it. There is no screen to draw
// on: a window's DC has pixels only while the window is rendered into a
// surface, a memory DC those of its selected bitmap. Every function here needs
// GdiLock() held.
#pragma once

#include "gdi/Objects.h"
#include "gdi/Surface.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

namespace tempowin::gdi {

// What SaveDC keeps and RestoreDC puts back, the font aside.
struct DrawingState {
    HGDIOBJ brushHandle = nullptr;
    std::shared_ptr<DrawingObject> brush;
    HGDIOBJ penHandle = nullptr;
    std::shared_ptr<DrawingObject> pen;
    HGDIOBJ bitmapHandle = nullptr;
    std::shared_ptr<DrawingObject> bitmap; // memory DCs only
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT position{};
    POINT windowOrigin{};
    POINT viewportOrigin{};
    std::optional<RECT> clip; // the caller's clipping, in surface coordinates
};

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
size_t DeviceContextCount();

// Selects a brush, pen or bitmap and hands back the one it replaces. Only a
// memory DC takes a bitmap: any other refuses it with null.
HGDIOBJ SelectDrawingObject(DeviceContext& dc, HGDIOBJ handle,
                            std::shared_ptr<DrawingObject> object);

// The realized font selected into dc; null when none can be had.
RealizedFont* SelectedFont(HDC dc);

} // namespace tempowin::gdi
