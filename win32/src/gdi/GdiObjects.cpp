/*
 * Keeps the tables that turn GDI handles back into fonts and device contexts, and implements the
 * font, object and DC calls on top of them. The exported calls take GdiLock() and then use the
 * unlocked helpers; the mutex is not recursive, so a helper must not take it again. Fonts are
 * shared between their table entry and the contexts they are selected into, while a context is
 * owned by its table entry alone. A handle that is not a font is passed on to the drawing-object
 * functions. Finding a real face is put off until SelectedFont needs one.
 */
#include "gdi/GdiObjects.h"

#include "gdi/GdiLock.h"

#include <tempowin/gdi.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace tempowin::gdi {

std::mutex& GdiLock() {
    // Initialisation of a local static is thread-safe, so threads racing on the first call still
    // get the same mutex.
    static std::mutex* lock = new std::mutex();
    return *lock;
}

namespace {

// Erasing a fonts entry drops one reference, but erasing a dcs entry destroys the context. The
// stock map holds bare handles, which stay valid because DeleteObject never erases a stock font.
struct Tables {
    std::unordered_map<HGDIOBJ, std::shared_ptr<FontObject>> fonts;
    std::unordered_map<HDC, std::unique_ptr<DeviceContext>> dcs;
    std::unordered_map<int, HGDIOBJ> stock;
};

Tables& TheTables() {
    static Tables* tables = new Tables();
    return *tables;
}

// The address is read before the pointer is moved into the table, as the moved-from pointer would
// give null.
HGDIOBJ Register(std::shared_ptr<FontObject> font) {
    HGDIOBJ handle = font.get();
    TheTables().fonts.emplace(handle, std::move(font));
    return handle;
}

// Returns a shared reference, so the font outlives the removal of its handle for as long as the
// caller keeps it.
std::shared_ptr<FontObject> FindFont(HGDIOBJ handle) {
    auto& fonts = TheTables().fonts;
    auto it = fonts.find(handle);
    return it == fonts.end() ? nullptr : it->second;
}

// A positive lfHeight asks for a cell height and a negative one for a character height, so 16
// includes internal leading and -11 does not.
LOGFONTA StockLogicalFont(int object) {
    LOGFONTA f{};
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = ANSI_CHARSET;
    const char* face = "Arial";
    switch (object) {
    case SYSTEM_FONT:
        f.lfHeight = 16;
        f.lfWeight = FW_BOLD;
        f.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        break;
    case DEFAULT_GUI_FONT:
        f.lfHeight = -11;
        f.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        break;
    case ANSI_VAR_FONT:
        f.lfHeight = 12;
        f.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        break;
    default: // the fixed-pitch stock fonts
        f.lfHeight = 12;
        f.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        face = "Courier New";
        break;
    }
    // No terminator is copied: the zeroed structure supplies it, and the longer name, 11
    // characters, fits the 32-byte field.
    std::memcpy(f.lfFaceName, face, std::strlen(face));
    return f;
}

// Makes each stock font on its first request, then gives the same handle for that index every
// time.
HGDIOBJ StockFont(int object) {
    auto& stock = TheTables().stock;
    if (auto it = stock.find(object); it != stock.end()) {
        return it->second;
    }
    auto font = std::make_shared<FontObject>();
    font->logical = StockLogicalFont(object);
    font->stock = true;
    HGDIOBJ handle = Register(std::move(font));
    stock.emplace(object, handle);
    return handle;
}

} // namespace

// Selects the defaults before the context enters the table, so a lookup never finds one without a
// font. The handle is the context's own address, taken before ownership moves.
HDC RegisterDeviceContext(std::unique_ptr<DeviceContext> context) {
    context->fontHandle = StockFont(SYSTEM_FONT);
    context->font = FindFont(context->fontHandle);
    bool found = false;
    SelectDrawingObject(*context, StockDrawingObject(WHITE_BRUSH), &found);
    SelectDrawingObject(*context, StockDrawingObject(BLACK_PEN), &found);
    HDC handle = reinterpret_cast<HDC>(context.get());
    TheTables().dcs.emplace(handle, std::move(context));
    return handle;
}

void UnregisterDeviceContext(HDC dc) {
    TheTables().dcs.erase(dc);
}

// The pointer stays good until the context is unregistered or released; growth of the table moves
// the owning pointers, not the contexts.
DeviceContext* FindDeviceContext(HDC dc) {
    auto& dcs = TheTables().dcs;
    auto it = dcs.find(dc);
    return it == dcs.end() ? nullptr : it->second.get();
}

RealizedFont* SelectedFont(HDC dc) {
    DeviceContext* context = FindDeviceContext(dc);
    if (context == nullptr || !context->font) {
        return nullptr;
    }
    FontObject& font = *context->font;
    // The result is stored in the shared FontObject, so other contexts with this font selected
    // reuse it. A failed Realize leaves null here and is tried again on the next call.
    if (!font.realized) {
        font.realized = Realize(font.logical);
    }
    return font.realized.get();
}

} // namespace tempowin::gdi

using namespace tempowin::gdi;

extern "C" HFONT WINAPI CreateFontIndirectA(const LOGFONTA* logical) {
    if (logical == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    auto font = std::make_shared<FontObject>();
    font->logical = *logical;
    std::lock_guard<std::mutex> lock(GdiLock());
    return static_cast<HFONT>(Register(std::move(font)));
}

extern "C" HGDIOBJ WINAPI GetStockObject(int object) {
    switch (object) {
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT:
        break;
    // This path locks in its own scope and returns, so the lock below is never taken on top of it.
    default: {
        std::lock_guard<std::mutex> lock(GdiLock());
        return StockDrawingObject(object);
    }
    }
    std::lock_guard<std::mutex> lock(GdiLock());
    return StockFont(object);
}

extern "C" HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    std::lock_guard<std::mutex> lock(GdiLock());
    DeviceContext* context = FindDeviceContext(dc);
    std::shared_ptr<FontObject> font = FindFont(object);
    // Fonts are looked up first; another handle is offered to the drawing objects, and only if
    // they do not know it either does the call fail.
    if (context != nullptr && !font) {
        bool found = false;
        HGDIOBJ previous = SelectDrawingObject(*context, object, &found);
        if (found) {
            return previous;
        }
    }
    if (context == nullptr || !font) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }
    HGDIOBJ previous = context->fontHandle;
    context->font = std::move(font);
    context->fontHandle = object;
    return previous;
}

// A font still selected into a device context stays alive there until it is
// replaced; only its handle goes at once.
extern "C" BOOL WINAPI DeleteObject(HGDIOBJ object) {
    std::lock_guard<std::mutex> lock(GdiLock());
    auto& fonts = TheTables().fonts;
    auto it = fonts.find(object);
    if (it == fonts.end() && DeleteDrawingObject(object)) {
        return TRUE;
    }
    if (it == fonts.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Deleting a stock font reports success but leaves it in the table.
    if (!it->second->stock) {
        fonts.erase(it);
    }
    return TRUE;
}

extern "C" int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID out) {
    std::lock_guard<std::mutex> lock(GdiLock());
    std::shared_ptr<FontObject> font = FindFont(object);
    if (!font && size >= 0) {
        const int described = DescribeDrawingObject(object, size, out);
        // A handle that is no drawing object gives -1 inside, which callers see as 0.
        return described < 0 ? 0 : described;
    }
    if (!font || size < 0) {
        return 0;
    }
    if (out == nullptr) {
        return int(sizeof(LOGFONTA));
    }
    // A short buffer gets only the leading bytes of the structure, and the return value is the
    // number copied.
    const size_t n = std::min(size_t(size), sizeof(LOGFONTA));
    std::memcpy(out, &font->logical, n);
    return int(n);
}

// Every call makes a new context; there is no window system behind the
// handle, which is only recorded. A null window gives the screen's context.
extern "C" HDC WINAPI GetDC(HWND window) {
    auto context = std::make_unique<DeviceContext>();
    context->window = window;
    // The target is resolved before GdiLock() is taken, so that call does not run under the lock.
    if (window != NULL) {
        context->target = ResolveWindowTarget(window, false);
    }
    std::lock_guard<std::mutex> lock(GdiLock());
    return RegisterDeviceContext(std::move(context));
}

extern "C" int WINAPI ReleaseDC(HWND window, HDC dc) {
    std::lock_guard<std::mutex> lock(GdiLock());
    auto& dcs = TheTables().dcs;
    auto it = dcs.find(dc);
    // The window must be the one given to GetDC, null matching only null, and memory contexts are
    // refused.
    if (it == dcs.end() || it->second->window != window || it->second->memory) {
        return 0;
    }
    dcs.erase(it);
    return 1;
}

extern "C" void TempoFlushFontCache(void) {
    std::lock_guard<std::mutex> lock(GdiLock());
    FlushCaches();
}

extern "C" int TempoGetFontFile(HDC dc, char* path, int size) {
    std::lock_guard<std::mutex> lock(GdiLock());
    RealizedFont* font = SelectedFont(dc);
    if (font == nullptr || path == nullptr || size <= 0) {
        return 0;
    }
    const std::string& file = FileOf(*font);
    const size_t n = std::min(file.size(), size_t(size) - 1);
    std::memcpy(path, file.data(), n);
    path[n] = '\0';
    // Returns the full length even when the copy was cut: with size 5 and a 20-character path, 4
    // characters and a terminator are written and 20 is returned.
    return int(file.size());
}

extern "C" void TempoGetGdiCacheStats(TempoGdiCacheStats* stats) {
    if (stats == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(GdiLock());
    const CacheCounts c = Counts();
    *stats = TempoGdiCacheStats{c.glyphs, c.glyphBytes, c.glyphByteLimit, c.fonts,
                                c.faces,  c.glyphHits,  c.glyphMisses};
}

// Stock fonts are left out so that merely using them does not raise the count; every context in
// the table is included.
extern "C" SIZE_T TempoGdiObjectCount(void) {
    std::lock_guard<std::mutex> lock(GdiLock());
    const Tables& t = TheTables();
    size_t fonts = 0;
    for (const auto& [handle, font] : t.fonts) {
        fonts += font->stock ? 0 : 1;
    }
    return fonts + t.dcs.size() + DrawingObjectCount();
}

extern "C" DWORD WINAPI GetObjectType(HGDIOBJ object) {
    std::lock_guard<std::mutex> lock(GdiLock());
    if (FindFont(object)) {
        return OBJ_FONT;
    }
    if (auto drawing = FindDrawingObject(object)) {
        return drawing->type;
    }
    if (DeviceContext* dc = FindDeviceContext(static_cast<HDC>(object))) {
        return dc->memory ? OBJ_MEMDC : OBJ_DC;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}
