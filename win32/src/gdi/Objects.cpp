// The object calls: making, selecting, describing and deleting fonts,
// brushes, pens and bitmaps, and the stock objects.
#include "gdi/Objects.h"

#include "gdi/DeviceContext.h"
#include "gdi/GdiLock.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <unordered_map>

namespace tempowin::gdi {

namespace {

// NULL_PEN is 8, so there are nine slots, 0 to 8, indexed directly by the GetStockObject number.
constexpr int kStockDrawingCount = NULL_PEN + 1;

// The two maps own a reference to each object. The stock members hold only handles, with null or a
// missing key meaning not made yet; they can be kept for good because DeleteObject never erases an
// object marked stock.
struct Tables {
    std::unordered_map<HGDIOBJ, std::shared_ptr<FontObject>> fonts;
    std::unordered_map<HGDIOBJ, std::shared_ptr<DrawingObject>> drawing;
    std::unordered_map<int, HGDIOBJ> stockFonts;
    HGDIOBJ stockDrawing[kStockDrawingCount] = {};
    HGDIOBJ defaultBitmap = nullptr;
};

// Built on first use and never destroyed, so handles still resolve in code that runs during exit.
Tables& TheTables() {
    static Tables* tables = new Tables();
    return *tables;
}

// Puts the object in the table for its type and returns its address as the handle. The address is
// read first, since the move empties the pointer. The caller must hold GdiLock().
template <typename Object> HGDIOBJ Register(std::shared_ptr<Object> object) {
    HGDIOBJ handle = object.get();
    // The choice has to be made at compile time: a plain if would compile both branches, and a
    // font pointer does not convert to a drawing pointer.
    if constexpr (std::is_same_v<Object, FontObject>) {
        TheTables().fonts.emplace(handle, std::move(object));
    } else {
        TheTables().drawing.emplace(handle, std::move(object));
    }
    return handle;
}

// Decides which way StockObject goes. A font index left out here would reach StockDrawingObject,
// whose range ends at 8, and come back as null.
bool IsStockFont(int object) {
    switch (object) {
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT:
        return true;
    default:
        return false;
    }
}

// Describes a stock font without looking for a face. Positive heights are cell heights, while the
// -11 of DEFAULT_GUI_FONT is a character height, without internal leading.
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
    // Only the letters are copied; the zeroed structure already holds the terminator.
    std::memcpy(f.lfFaceName, face, std::strlen(face));
    return f;
}

HGDIOBJ StockFont(int object) {
    auto& stock = TheTables().stockFonts;
    if (auto it = stock.find(object); it != stock.end()) {
        return it->second;
    }
    auto font = std::make_shared<FontObject>();
    font->logical = StockLogicalFont(object);
    // Must be set, or DeleteObject would erase the font and leave a dangling handle in stockFonts.
    font->stock = true;
    HGDIOBJ handle = Register(std::move(font));
    stock.emplace(object, handle);
    return handle;
}

// Returns an object with no handle yet, so a caller can still mark it stock before registering it.
std::shared_ptr<DrawingObject> MakeBrush(COLORREF color, bool null) {
    auto o = std::make_shared<DrawingObject>();
    o->type = OBJ_BRUSH;
    // Keeps the three colour bytes and drops the top one, so 0x02112233 is stored as 0x112233.
    o->brush.color = color & 0xFFFFFF;
    o->brush.null = null;
    return o;
}

std::shared_ptr<DrawingObject> MakePen(int style, int width, COLORREF color) {
    auto o = std::make_shared<DrawingObject>();
    o->type = OBJ_PEN;
    o->pen.style = style;
    // A width of 0 or less becomes 1, so drawing code can rely on at least one pixel.
    o->pen.width = std::max(width, 1);
    o->pen.color = color & 0xFFFFFF;
    return o;
}

// Makes the object on first request and keeps its handle in the slot, so repeated calls return the
// same one. An index outside 0 to 8 gives null without setting an error.
HGDIOBJ StockDrawingObject(int object) {
    if (object < 0 || object >= kStockDrawingCount) {
        return nullptr;
    }
    Tables& t = TheTables();
    if (t.stockDrawing[object] == nullptr) {
        std::shared_ptr<DrawingObject> o;
        switch (object) {
        case WHITE_BRUSH:
            o = MakeBrush(RGB(255, 255, 255), false);
            break;
        case LTGRAY_BRUSH:
            o = MakeBrush(RGB(192, 192, 192), false);
            break;
        case GRAY_BRUSH:
            o = MakeBrush(RGB(128, 128, 128), false);
            break;
        case DKGRAY_BRUSH:
            o = MakeBrush(RGB(64, 64, 64), false);
            break;
        case BLACK_BRUSH:
            o = MakeBrush(RGB(0, 0, 0), false);
            break;
        case NULL_BRUSH:
            o = MakeBrush(0, true);
            break;
        case WHITE_PEN:
            o = MakePen(PS_SOLID, 1, RGB(255, 255, 255));
            break;
        case BLACK_PEN:
            o = MakePen(PS_SOLID, 1, RGB(0, 0, 0));
            break;
        // Only NULL_PEN gets here, as the range check and the cases above account for the other
        // indexes.
        default:
            o = MakePen(PS_NULL, 1, 0);
            break;
        }
        o->stock = true;
        t.stockDrawing[object] = Register(std::move(o));
    }
    return t.stockDrawing[object];
}

// GetObjectA of a brush, pen or bitmap.
int Describe(const DrawingObject& o, int size, void* out) {
    // Copies at most size bytes and returns the number copied; with a null out it returns the full
    // size needed, whatever size says. The caller must have refused a negative size, which would
    // turn into a huge size_t.
    auto give = [&](const auto& value) {
        if (out == nullptr) {
            return int(sizeof value);
        }
        const size_t n = std::min(size_t(size), sizeof value);
        std::memcpy(out, &value, n);
        return int(n);
    };
    switch (o.type) {
    case OBJ_BRUSH:
        return give(LOGBRUSH{o.brush.null ? UINT(BS_NULL) : UINT(BS_SOLID), o.brush.color, 0});
    case OBJ_PEN:
        return give(LOGPEN{UINT(o.pen.style), POINT{o.pen.width, 0}, o.pen.color});
    // Anything that is neither brush nor pen is taken to be a bitmap, and its surface is
    // dereferenced unchecked, so a bitmap must be registered with a surface.
    default: {
        const Surface& s = *o.bitmap.surface;
        BITMAP b{};
        b.bmWidth = s.width;
        b.bmHeight = s.height;
        // Surfaces hold 4 bytes a pixel. The width is used rather than the stride because the
        // stride may be negative.
        b.bmWidthBytes = s.width * 4;
        b.bmPlanes = 1;
        b.bmBitsPixel = o.bitmap.bitsPixel;
        // Only a DIB section exposes its memory. With a negative stride, origin is the top row at
        // the highest address, so the lowest is worked out: height 3 and stride -40 give origin -
        // 80.
        b.bmBits = o.bitmap.dibSection
                       ? (s.stride < 0 ? s.origin + (s.height - 1) * s.stride : s.origin)
                       : nullptr;
        return give(b);
    }
    }
}

} // namespace

// The returned reference keeps the font alive even if its handle is deleted later.
std::shared_ptr<FontObject> FindFont(HGDIOBJ handle) {
    auto& fonts = TheTables().fonts;
    auto it = fonts.find(handle);
    return it == fonts.end() ? nullptr : it->second;
}

std::shared_ptr<DrawingObject> FindDrawingObject(HGDIOBJ handle) {
    auto& objects = TheTables().drawing;
    auto it = objects.find(handle);
    return it == objects.end() ? nullptr : it->second;
}

HGDIOBJ StockObject(int object) {
    return IsStockFont(object) ? StockFont(object) : StockDrawingObject(object);
}

// One shared bitmap, made on first use. It is marked stock, so it can't be deleted and isn't
// counted, and its depth is reported as 1.
HGDIOBJ DefaultBitmap() {
    Tables& t = TheTables();
    if (t.defaultBitmap == nullptr) {
        auto o = std::make_shared<DrawingObject>();
        o->type = OBJ_BITMAP;
        o->stock = true;
        o->bitmap.surface = Surface::Make(1, 1);
        o->bitmap.bitsPixel = 1;
        t.defaultBitmap = Register(std::move(o));
    }
    return t.defaultBitmap;
}

// The surface must not be null, because Describe reads it. bitsPixel keeps its default of 32.
HBITMAP RegisterBitmap(std::shared_ptr<Surface> surface, bool dibSection) {
    auto o = std::make_shared<DrawingObject>();
    o->type = OBJ_BITMAP;
    o->bitmap.surface = std::move(surface);
    o->bitmap.dibSection = dibSection;
    return static_cast<HBITMAP>(Register(std::move(o)));
}

// Stock objects are skipped, permanent brushes included. So is an object whose handle was deleted
// while still selected, since it has left the table.
size_t ObjectCount() {
    const Tables& t = TheTables();
    size_t n = 0;
    for (const auto& [handle, font] : t.fonts) {
        n += font->stock ? 0 : 1;
    }
    for (const auto& [handle, o] : t.drawing) {
        n += o->stock ? 0 : 1;
    }
    return n;
}

HBRUSH CreatePermanentBrush(COLORREF color) {
    std::lock_guard<std::mutex> lock(GdiLock());
    auto o = MakeBrush(color, false);
    // The stock mark alone protects the brush. It has no slot in stockDrawing, so each call makes
    // another one that stays for good.
    o->stock = true;
    return static_cast<HBRUSH>(Register(std::move(o)));
}

} // namespace tempowin::gdi

using namespace tempowin::gdi;

extern "C" HFONT WINAPI CreateFontIndirectA(const LOGFONTA* logical) {
    if (logical == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    auto font = std::make_shared<FontObject>();
    // The description is copied, so the caller may reuse its structure at once. No face is looked
    // for yet, and the lock is needed only for the table.
    font->logical = *logical;
    std::lock_guard<std::mutex> lock(GdiLock());
    return static_cast<HFONT>(Register(std::move(font)));
}

extern "C" HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    std::lock_guard<std::mutex> lock(GdiLock());
    return static_cast<HBRUSH>(Register(MakeBrush(color, false)));
}

extern "C" HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    // Styles run from PS_SOLID, 0, to PS_INSIDEFRAME, 6; others are refused before anything is
    // made.
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(GdiLock());
    return static_cast<HPEN>(Register(MakePen(style, width, color)));
}

extern "C" HGDIOBJ WINAPI GetStockObject(int object) {
    std::lock_guard<std::mutex> lock(GdiLock());
    return StockObject(object);
}

extern "C" HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    std::lock_guard<std::mutex> lock(GdiLock());
    DeviceContext* context = FindDeviceContext(dc);
    if (context == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }
    // The font and its handle are replaced together, because the stored handle is what the next
    // selection returns as the previous object.
    if (std::shared_ptr<FontObject> font = FindFont(object)) {
        HGDIOBJ previous = context->fontHandle;
        context->font = std::move(font);
        context->fontHandle = object;
        return previous;
    }
    if (std::shared_ptr<DrawingObject> drawing = FindDrawingObject(object)) {
        return SelectDrawingObject(*context, object, std::move(drawing));
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return NULL;
}

// An object still selected into a device context stays alive there until it
// is replaced; only its handle goes at once. Stock objects are never deleted.
extern "C" BOOL WINAPI DeleteObject(HGDIOBJ object) {
    std::lock_guard<std::mutex> lock(GdiLock());
    Tables& t = TheTables();
    if (auto it = t.fonts.find(object); it != t.fonts.end()) {
        // A stock object stays in the table, yet the call still reports success.
        if (!it->second->stock) {
            t.fonts.erase(it);
        }
        return TRUE;
    }
    if (auto it = t.drawing.find(object); it != t.drawing.end()) {
        if (!it->second->stock) {
            t.drawing.erase(it);
        }
        return TRUE;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

extern "C" int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID out) {
    std::lock_guard<std::mutex> lock(GdiLock());
    // Checked before either branch, as both convert size to size_t.
    if (size < 0) {
        return 0;
    }
    if (std::shared_ptr<DrawingObject> drawing = FindDrawingObject(object)) {
        return Describe(*drawing, size, out);
    }
    std::shared_ptr<FontObject> font = FindFont(object);
    if (!font) {
        return 0;
    }
    if (out == nullptr) {
        return int(sizeof(LOGFONTA));
    }
    const size_t n = std::min(size_t(size), sizeof(LOGFONTA));
    std::memcpy(out, &font->logical, n);
    return int(n);
}

extern "C" DWORD WINAPI GetObjectType(HGDIOBJ object) {
    std::lock_guard<std::mutex> lock(GdiLock());
    if (FindFont(object)) {
        return OBJ_FONT;
    }
    if (auto drawing = FindDrawingObject(object)) {
        return drawing->type;
    }
    // Contexts live in a table of their own and are tried last; the memory flag tells the two
    // kinds apart.
    if (DeviceContext* dc = FindDeviceContext(static_cast<HDC>(object))) {
        return dc->memory ? OBJ_MEMDC : OBJ_DC;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}
