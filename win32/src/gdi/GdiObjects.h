// GDI objects behind the handles: fonts and device contexts. A handle is the
// address of its object, and is looked up in a table before use, so a stale or
// foreign handle is refused. Every function here needs GdiLock() held.
#pragma once

#include "gdi/FontCache.h"

#include <windows.h>

#include <memory>

namespace tempowin::gdi {

struct FontObject {
    LOGFONTA logical{};
    bool stock = false;
    // Resolved on first use and kept, so later queries skip the font cache.
    std::shared_ptr<RealizedFont> realized;
};

// A device context records the window it belongs to (null for the screen) and
// what is selected into it. There is no screen to draw on; a memory DC made
// later adds its target surface here.
struct DeviceContext {
    HWND window = NULL;
    HGDIOBJ fontHandle = NULL;
    std::shared_ptr<FontObject> font;
};

DeviceContext* FindDeviceContext(HDC dc);
// The realized font selected into dc; null when none can be had.
RealizedFont* SelectedFont(HDC dc);

} // namespace tempowin::gdi
