// Device contexts: the screen's and windows' DCs, memory DCs, what is
// selected into them, and SaveDC and RestoreDC.
#include "gdi/DeviceContext.h"

#include "gdi/GdiLock.h"
#include "gdi/WindowTarget.h"

#include <unordered_map>

namespace tempowin::gdi {

namespace {

// Owns every device context. The map is created on first use and never destroyed, so it can still
// be used while static objects are torn down at exit. Use it only with GdiLock() held.
std::unordered_map<HDC, std::unique_ptr<DeviceContext>>& Table() {
    static auto* table = new std::unordered_map<HDC, std::unique_ptr<DeviceContext>>();
    return *table;
}

// Points a memory DC at the surface of the bitmap selected into it.
void Retarget(DeviceContext& dc) {
    // A window DC keeps the target it was given when it was made; only a memory DC follows its
    // bitmap.
    if (!dc.memory) {
        return;
    }
    const auto& bitmap = dc.drawing.bitmap;
    dc.target.surface = bitmap ? bitmap->bitmap.surface : nullptr;
    dc.target.offset = POINT{};
    dc.target.bounds = dc.target.surface
                           ? RECT{0, 0, dc.target.surface->width, dc.target.surface->height}
                           : RECT{};
}

// A new context with the stock font, pen and brush selected, in the table.
HDC Register(std::unique_ptr<DeviceContext> context) {
    context->fontHandle = StockObject(SYSTEM_FONT);
    context->font = FindFont(context->fontHandle);
    for (int stock : {WHITE_BRUSH, BLACK_PEN}) {
        HGDIOBJ handle = StockObject(stock);
        SelectDrawingObject(*context, handle, FindDrawingObject(handle));
    }
    // The handle is the context's own address. The table holds contexts by pointer, so the address
    // stays the same when the table grows.
    HDC handle = reinterpret_cast<HDC>(context.get());
    Table().emplace(handle, std::move(context));
    return handle;
}

// A window's DC (or the screen's, for a null window) drawing where the layer
// above says the window's client area (or whole rectangle) lies.
HDC WindowContext(HWND window, bool nonClient) {
    auto context = std::make_unique<DeviceContext>();
    context->window = window;
    // For a null window the target stays as constructed. The layer above is asked before the lock
    // is taken, so it is not called with GdiLock() held.
    if (window != NULL) {
        context->target = ResolveWindowTarget(window, nonClient);
    }
    std::lock_guard<std::mutex> lock(GdiLock());
    return Register(std::move(context));
}

} // namespace

// The pointer is good only while the lock is held, as another thread could otherwise release the
// DC. The last error is left for the caller to set.
DeviceContext* FindDeviceContext(HDC dc) {
    auto& table = Table();
    auto it = table.find(dc);
    return it == table.end() ? nullptr : it->second.get();
}

size_t DeviceContextCount() {
    return Table().size();
}

// Puts an object into a DC and returns the handle it replaces, or null if it is refused. The
// object must not be null. Handle and object are stored together, and the shared pointer keeps the
// object alive while it is selected.
HGDIOBJ SelectDrawingObject(DeviceContext& dc, HGDIOBJ handle,
                            std::shared_ptr<DrawingObject> object) {
    DrawingState& s = dc.drawing;
    HGDIOBJ previous = nullptr;
    switch (object->type) {
    case OBJ_BRUSH:
        previous = s.brushHandle;
        s.brushHandle = handle;
        s.brush = std::move(object);
        break;
    case OBJ_PEN:
        previous = s.penHandle;
        s.penHandle = handle;
        s.pen = std::move(object);
        break;
    // Whatever is neither brush nor pen is handled as a bitmap, which only a memory DC accepts.
    // Its surface changes with the bitmap, hence the Retarget.
    default:
        if (!dc.memory) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        previous = s.bitmapHandle;
        s.bitmapHandle = handle;
        s.bitmap = std::move(object);
        Retarget(dc);
        break;
    }
    return previous;
}

RealizedFont* SelectedFont(HDC dc) {
    DeviceContext* context = FindDeviceContext(dc);
    if (context == nullptr || !context->font) {
        return nullptr;
    }
    FontObject& font = *context->font;
    // The font is realized on first use and kept in the font object, so other DCs with the same
    // font object reuse it.
    if (!font.realized) {
        font.realized = Realize(font.logical);
    }
    return font.realized.get();
}

} // namespace tempowin::gdi

using namespace tempowin::gdi;

// Every call makes a new context; the window handle is only recorded. A null
// window gives the screen's context.
extern "C" HDC WINAPI GetDC(HWND window) {
    return WindowContext(window, false);
}

// The window's whole rectangle, frame and caption included; released with
// ReleaseDC like a client DC.
extern "C" HDC WINAPI GetWindowDC(HWND window) {
    return WindowContext(window, true);
}

// The window must be the one the DC was made for, null for the screen's. Memory DCs are refused
// here and go through DeleteDC. Erasing the entry destroys the context and what it had saved.
extern "C" int WINAPI ReleaseDC(HWND window, HDC dc) {
    std::lock_guard<std::mutex> lock(GdiLock());
    auto& table = Table();
    auto it = table.find(dc);
    if (it == table.end() || it->second->window != window || it->second->memory) {
        return 0;
    }
    table.erase(it);
    return 1;
}

extern "C" HDC WINAPI CreateCompatibleDC(HDC) {
    auto context = std::make_unique<DeviceContext>();
    // Set before the bitmap is selected, because SelectDrawingObject refuses a bitmap for a DC
    // that is not a memory DC.
    context->memory = true;
    std::lock_guard<std::mutex> lock(GdiLock());
    HGDIOBJ bitmap = DefaultBitmap();
    SelectDrawingObject(*context, bitmap, FindDrawingObject(bitmap));
    return Register(std::move(context));
}

// Ends memory DCs only; a window's DC fails here and is given back with ReleaseDC.
extern "C" BOOL WINAPI DeleteDC(HDC handle) {
    std::lock_guard<std::mutex> lock(GdiLock());
    DeviceContext* dc = FindDeviceContext(handle);
    if (dc == nullptr || !dc->memory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Table().erase(handle);
    return TRUE;
}

extern "C" int WINAPI SaveDC(HDC handle) {
    std::lock_guard<std::mutex> lock(GdiLock());
    DeviceContext* dc = FindDeviceContext(handle);
    if (dc == nullptr) {
        return 0;
    }
    // A copy of the whole drawing state, with the origins, the clip and the selected objects. Its
    // shared pointers keep those objects alive while saved. The font is stored separately because
    // it lies outside DrawingState.
    dc->saved.push_back(DeviceContext::Saved{dc->drawing, dc->fontHandle, dc->font});
    return int(dc->saved.size());
}

extern "C" BOOL WINAPI RestoreDC(HDC handle, int saved) {
    std::lock_guard<std::mutex> lock(GdiLock());
    DeviceContext* dc = FindDeviceContext(handle);
    if (dc == nullptr) {
        return FALSE;
    }
    const int count = int(dc->saved.size());
    // Positive numbers are levels as returned by SaveDC, and negative ones count back from the
    // latest. With 3 saved, -1 means level 3 and -3 means level 1; 0, 4 and -4 fail.
    const int level = saved < 0 ? count + saved + 1 : saved;
    if (saved == 0 || level < 1 || level > count) {
        return FALSE;
    }
    // The state is moved out before the list is cut, which drops this level and all above it.
    // Restoring level 1 of 3 leaves none.
    DeviceContext::Saved state = std::move(dc->saved[size_t(level - 1)]);
    dc->saved.resize(size_t(level - 1));
    dc->drawing = std::move(state.drawing);
    dc->fontHandle = state.fontHandle;
    dc->font = std::move(state.font);
    // The restored state may have another bitmap selected, so a memory DC has to be pointed at
    // that bitmap's surface again.
    Retarget(*dc);
    return TRUE;
}

// Returns the handle as it was selected, without passing ownership. An unknown DC and an
// unsupported type both give null.
extern "C" HGDIOBJ WINAPI GetCurrentObject(HDC handle, UINT type) {
    std::lock_guard<std::mutex> lock(GdiLock());
    DeviceContext* dc = FindDeviceContext(handle);
    if (dc == nullptr) {
        return nullptr;
    }
    switch (type) {
    case OBJ_PEN:
        return dc->drawing.penHandle;
    case OBJ_BRUSH:
        return dc->drawing.brushHandle;
    case OBJ_BITMAP:
        return dc->drawing.bitmapHandle;
    case OBJ_FONT:
        return dc->fontHandle;
    default:
        return nullptr;
    }
}
