// Brushes, pens, bitmaps, memory device contexts and the shapes and copies
// drawn with them.
#include "gdi/Drawing.h"

#include "gdi/GdiLock.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace tempowin::gdi {

namespace {

// A surface larger than this is refused (1 GiB of pixels).
constexpr int64_t kMaxSurfacePixels = int64_t(1) << 28;
constexpr int kMaxSurfaceSide = 1 << 16;
constexpr int kStockCount = NULL_PEN + 1;

struct DrawingTables {
    std::unordered_map<HGDIOBJ, std::shared_ptr<DrawingObject>> objects;
    HGDIOBJ stock[kStockCount] = {};
    HGDIOBJ defaultBitmap = nullptr;
    WindowTargetResolver resolver = nullptr;
};

DrawingTables& Tables() {
    static DrawingTables* tables = new DrawingTables();
    return *tables;
}

HGDIOBJ Register(std::shared_ptr<DrawingObject> object) {
    HGDIOBJ handle = object.get();
    Tables().objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<DrawingObject> MakeBrush(COLORREF color, bool null) {
    auto o = std::make_shared<DrawingObject>();
    o->type = OBJ_BRUSH;
    o->brush.color = color & 0xFFFFFF;
    o->brush.null = null;
    return o;
}

std::shared_ptr<DrawingObject> MakePen(int style, int width, COLORREF color) {
    auto o = std::make_shared<DrawingObject>();
    o->type = OBJ_PEN;
    o->pen.style = style;
    o->pen.width = std::max(width, 1);
    o->pen.color = color & 0xFFFFFF;
    return o;
}

HGDIOBJ DefaultBitmap() {
    DrawingTables& t = Tables();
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

void Retarget(DeviceContext& dc) {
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

HBITMAP RegisterBitmap(std::shared_ptr<Surface> surface, bool dibSection) {
    auto o = std::make_shared<DrawingObject>();
    o->type = OBJ_BITMAP;
    o->bitmap.surface = std::move(surface);
    o->bitmap.dibSection = dibSection;
    return static_cast<HBITMAP>(Register(std::move(o)));
}

bool ReasonableSize(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide &&
           width * height <= kMaxSurfacePixels;
}

// A DIB as the drawing calls read it: header checked, colour table found.
struct DibView {
    int width = 0;
    int height = 0; // rows, always positive
    bool bottomUp = true;
    int bitCount = 0;
    size_t stride = 0;
    const RGBQUAD* colors = nullptr;
    size_t colorCount = 0;
    const uint8_t* bits = nullptr;

    // The pixel at column x of row y, counting rows from the top.
    uint32_t At(int x, int y) const {
        const uint8_t* row = bits + size_t(bottomUp ? height - 1 - y : y) * stride;
        size_t index = 0;
        switch (bitCount) {
        case 1:
            index = row[x >> 3] >> (7 - (x & 7)) & 1;
            break;
        case 4:
            index = row[x >> 1] >> ((x & 1) ? 0 : 4) & 0xF;
            break;
        case 8:
            index = row[x];
            break;
        case 24: {
            const uint8_t* p = row + size_t(x) * 3;
            return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
        default: {
            uint32_t p;
            std::memcpy(&p, row + size_t(x) * 4, 4);
            return p & 0xFFFFFF;
        }
        }
        if (index >= colorCount) {
            return 0;
        }
        const RGBQUAD& q = colors[index];
        return uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
    }
};

bool ReadDibHeader(const BITMAPINFO* info, DibView& view) {
    if (info == nullptr) {
        return false;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biHeight == INT32_MIN) {
        return false;
    }
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
        return false;
    }
    const auto* masks = reinterpret_cast<const DWORD*>(reinterpret_cast<const uint8_t*>(info) +
                                                       sizeof(BITMAPINFOHEADER));
    if (h.biCompression == BI_BITFIELDS) {
        DWORD m[3];
        std::memcpy(m, masks, sizeof m);
        if (bpp != 32 || m[0] != 0xFF0000 || m[1] != 0xFF00 || m[2] != 0xFF) {
            return false;
        }
    } else if (h.biCompression != BI_RGB) {
        return false;
    }
    const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    if (!ReasonableSize(h.biWidth, height)) {
        return false;
    }
    view.width = h.biWidth;
    view.height = int(height);
    view.bottomUp = h.biHeight > 0;
    view.bitCount = bpp;
    view.stride = (size_t(h.biWidth) * size_t(bpp) + 31) / 32 * 4;
    if (bpp <= 8) {
        const size_t full = size_t(1) << bpp;
        view.colorCount = h.biClrUsed == 0 ? full : std::min<size_t>(h.biClrUsed, full);
        view.colors =
            reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
    }
    return true;
}

// Draws the source rectangle (rows numbered from the top) of a DIB into a
// logical destination rectangle, nearest pixel; a negative destination
// extent mirrors.
void DrawDib(const Canvas& canvas, const DibView& dib, int x, int y, int width, int height,
             int sourceX, int sourceTop, int sourceWidth, int sourceHeight, DWORD rop) {
    if (canvas.surface == nullptr || width == 0 || height == 0 || sourceWidth <= 0 ||
        sourceHeight <= 0) {
        return;
    }
    const int64_t dw = std::abs(int64_t(width));
    const int64_t dh = std::abs(int64_t(height));
    const POINT at = canvas.ToSurface(width < 0 ? x + width : x, height < 0 ? y + height : y);
    const RECT area =
        Intersection(canvas.clip, RECT{at.x, at.y, LONG(std::min<int64_t>(at.x + dw, INT32_MAX)),
                                       LONG(std::min<int64_t>(at.y + dh, INT32_MAX))});
    for (LONG py = area.top; py < area.bottom; ++py) {
        int64_t j = py - at.y;
        if (height < 0) {
            j = dh - 1 - j;
        }
        const int64_t sy = int64_t(sourceTop) + j * sourceHeight / dh;
        if (sy < 0 || sy >= dib.height) {
            continue;
        }
        uint32_t* row = canvas.surface->Row(int(py));
        for (LONG px = area.left; px < area.right; ++px) {
            int64_t i = px - at.x;
            if (width < 0) {
                i = dw - 1 - i;
            }
            const int64_t sx = int64_t(sourceX) + i * sourceWidth / dw;
            if (sx < 0 || sx >= dib.width) {
                continue;
            }
            const uint32_t p = dib.At(int(sx), int(sy));
            row[px] = rop == SRCINVERT ? (row[px] ^ p) & 0xFFFFFF : p;
        }
    }
}

// Fills the band of a pen of width w along the inside of r.
void Outline(const Canvas& canvas, const RECT& r, int w, uint32_t pixel) {
    const LONG t =
        std::min<LONG>(w, std::max<LONG>(1, std::min(r.right - r.left, r.bottom - r.top)));
    canvas.Fill(RECT{r.left, r.top, r.right, r.top + t}, pixel);
    canvas.Fill(RECT{r.left, r.bottom - t, r.right, r.bottom}, pixel);
    canvas.Fill(RECT{r.left, r.top + t, r.left + t, r.bottom - t}, pixel);
    canvas.Fill(RECT{r.right - t, r.top + t, r.right, r.bottom - t}, pixel);
}

bool SourceOp(DWORD rop) {
    return rop == SRCCOPY || rop == SRCINVERT;
}

// The raster operations without a source, on a surface rectangle.
bool Pattern(const Canvas& canvas, const RECT& r, DWORD rop) {
    const auto& brush = canvas.dc->drawing.brush;
    switch (rop) {
    case PATCOPY:
        if (brush && !brush->brush.null) {
            canvas.Fill(r, PixelOf(brush->brush.color));
        }
        return true;
    case PATINVERT:
        if (brush && !brush->brush.null) {
            canvas.Xor(r, PixelOf(brush->brush.color));
        }
        return true;
    case DSTINVERT:
        canvas.Xor(r, 0xFFFFFF);
        return true;
    case BLACKNESS:
        canvas.Fill(r, 0);
        return true;
    case WHITENESS:
        canvas.Fill(r, 0xFFFFFF);
        return true;
    default:
        return false;
    }
}

} // namespace

std::shared_ptr<Surface> Surface::Make(int width, int height) {
    if (!ReasonableSize(width, height)) {
        return nullptr;
    }
    auto s = std::make_shared<Surface>();
    s->width = width;
    s->height = height;
    s->stride = ptrdiff_t(width) * 4;
    s->owned.assign(size_t(width) * size_t(height) * 4, 0);
    s->origin = s->owned.data();
    return s;
}

void Canvas::Fill(const RECT& r, uint32_t pixel) const {
    if (surface == nullptr) {
        return;
    }
    const RECT a = Intersection(clip, r);
    for (LONG y = a.top; y < a.bottom; ++y) {
        std::fill(surface->Row(y) + a.left, surface->Row(y) + a.right, pixel);
    }
}

void Canvas::Xor(const RECT& r, uint32_t mask) const {
    if (surface == nullptr) {
        return;
    }
    const RECT a = Intersection(clip, r);
    for (LONG y = a.top; y < a.bottom; ++y) {
        uint32_t* row = surface->Row(y);
        for (LONG x = a.left; x < a.right; ++x) {
            row[x] = (row[x] ^ mask) & 0xFFFFFF;
        }
    }
}

bool MakeCanvas(HDC handle, Canvas& canvas) {
    DeviceContext* dc = FindDeviceContext(handle);
    if (dc == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    canvas.dc = dc;
    const DrawingState& s = dc->drawing;
    canvas.shift = POINT{dc->target.offset.x + s.viewportOrigin.x - s.windowOrigin.x,
                         dc->target.offset.y + s.viewportOrigin.y - s.windowOrigin.y};
    canvas.surface = dc->target.surface.get();
    if (canvas.surface == nullptr) {
        canvas.clip = RECT{};
        return true;
    }
    RECT clip =
        Intersection(dc->target.bounds, RECT{0, 0, canvas.surface->width, canvas.surface->height});
    if (s.clip) {
        clip = Intersection(clip, *s.clip);
    }
    canvas.clip = clip;
    return true;
}

std::shared_ptr<DrawingObject> FindDrawingObject(HGDIOBJ handle) {
    auto& objects = Tables().objects;
    auto it = objects.find(handle);
    return it == objects.end() ? nullptr : it->second;
}

HGDIOBJ StockDrawingObject(int object) {
    if (object < 0 || object >= kStockCount) {
        return nullptr;
    }
    DrawingTables& t = Tables();
    if (t.stock[object] == nullptr) {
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
        default:
            o = MakePen(PS_NULL, 1, 0);
            break;
        }
        o->stock = true;
        t.stock[object] = Register(std::move(o));
    }
    return t.stock[object];
}

HGDIOBJ SelectDrawingObject(DeviceContext& dc, HGDIOBJ handle, bool* found) {
    std::shared_ptr<DrawingObject> o = FindDrawingObject(handle);
    *found = o != nullptr;
    if (!o) {
        return nullptr;
    }
    DrawingState& s = dc.drawing;
    HGDIOBJ previous = nullptr;
    switch (o->type) {
    case OBJ_BRUSH:
        previous = s.brushHandle;
        s.brushHandle = handle;
        s.brush = std::move(o);
        break;
    case OBJ_PEN:
        previous = s.penHandle;
        s.penHandle = handle;
        s.pen = std::move(o);
        break;
    default:
        if (!dc.memory) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr; // only memory DCs take bitmaps
        }
        previous = s.bitmapHandle;
        s.bitmapHandle = handle;
        s.bitmap = std::move(o);
        Retarget(dc);
        break;
    }
    return previous;
}

// An object still selected into a device context stays alive there until it
// is replaced, as fonts do; stock objects are never deleted.
bool DeleteDrawingObject(HGDIOBJ handle) {
    auto& objects = Tables().objects;
    auto it = objects.find(handle);
    if (it == objects.end()) {
        return false;
    }
    if (!it->second->stock) {
        objects.erase(it);
    }
    return true;
}

int DescribeDrawingObject(HGDIOBJ handle, int size, void* out) {
    std::shared_ptr<DrawingObject> o = FindDrawingObject(handle);
    if (!o) {
        return -1;
    }
    auto give = [&](const auto& value) {
        if (out == nullptr) {
            return int(sizeof value);
        }
        const size_t n = std::min(size_t(size), sizeof value);
        std::memcpy(out, &value, n);
        return int(n);
    };
    switch (o->type) {
    case OBJ_BRUSH:
        return give(LOGBRUSH{o->brush.null ? UINT(BS_NULL) : UINT(BS_SOLID), o->brush.color, 0});
    case OBJ_PEN:
        return give(LOGPEN{UINT(o->pen.style), POINT{o->pen.width, 0}, o->pen.color});
    default: {
        const Surface& s = *o->bitmap.surface;
        BITMAP b{};
        b.bmWidth = s.width;
        b.bmHeight = s.height;
        b.bmWidthBytes = s.width * 4;
        b.bmPlanes = 1;
        b.bmBitsPixel = o->bitmap.bitsPixel;
        b.bmBits = o->bitmap.dibSection
                       ? (s.stride < 0 ? s.origin + (s.height - 1) * s.stride : s.origin)
                       : nullptr;
        return give(b);
    }
    }
}

size_t DrawingObjectCount() {
    size_t n = 0;
    for (const auto& [handle, o] : Tables().objects) {
        n += o->stock ? 0 : 1;
    }
    return n;
}

void SetWindowTargetResolver(WindowTargetResolver resolver) {
    std::lock_guard<std::mutex> lock(GdiLock());
    Tables().resolver = resolver;
}

DrawingTarget ResolveWindowTarget(HWND window, bool nonClient) {
    WindowTargetResolver resolver;
    {
        std::lock_guard<std::mutex> lock(GdiLock());
        resolver = Tables().resolver;
    }
    DrawingTarget target;
    if (resolver == nullptr || !resolver(window, nonClient, &target)) {
        return DrawingTarget{};
    }
    return target;
}

HBRUSH CreatePermanentBrush(COLORREF color) {
    std::lock_guard<std::mutex> lock(GdiLock());
    auto o = MakeBrush(color, false);
    o->stock = true;
    return static_cast<HBRUSH>(Register(std::move(o)));
}

} // namespace tempowin::gdi

using namespace tempowin::gdi;

extern "C" HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    std::lock_guard<std::mutex> lock(GdiLock());
    return static_cast<HBRUSH>(Register(MakeBrush(color, false)));
}

extern "C" HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(GdiLock());
    return static_cast<HPEN>(Register(MakePen(style, width, color)));
}

extern "C" HDC WINAPI CreateCompatibleDC(HDC) {
    auto context = std::make_unique<DeviceContext>();
    context->memory = true;
    std::lock_guard<std::mutex> lock(GdiLock());
    bool found = false;
    SelectDrawingObject(*context, DefaultBitmap(), &found);
    return RegisterDeviceContext(std::move(context));
}

extern "C" BOOL WINAPI DeleteDC(HDC handle) {
    std::lock_guard<std::mutex> lock(GdiLock());
    DeviceContext* dc = FindDeviceContext(handle);
    if (dc == nullptr || !dc->memory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    UnregisterDeviceContext(handle);
    return TRUE;
}

extern "C" int WINAPI SaveDC(HDC handle) {
    std::lock_guard<std::mutex> lock(GdiLock());
    DeviceContext* dc = FindDeviceContext(handle);
    if (dc == nullptr) {
        return 0;
    }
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
    const int level = saved < 0 ? count + saved + 1 : saved;
    if (saved == 0 || level < 1 || level > count) {
        return FALSE;
    }
    DeviceContext::Saved state = std::move(dc->saved[size_t(level - 1)]);
    dc->saved.resize(size_t(level - 1));
    dc->drawing = std::move(state.drawing);
    dc->fontHandle = state.fontHandle;
    dc->font = std::move(state.font);
    Retarget(*dc);
    return TRUE;
}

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

extern "C" HBITMAP WINAPI CreateCompatibleBitmap(HDC, int width, int height) {
    std::lock_guard<std::mutex> lock(GdiLock());
    if (width == 0 || height == 0) {
        return static_cast<HBITMAP>(DefaultBitmap());
    }
    std::shared_ptr<Surface> surface = Surface::Make(width, height);
    if (!surface) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return RegisterBitmap(std::move(surface), false);
}

extern "C" HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits,
                                           HANDLE section, DWORD) {
    if (bits != nullptr) {
        *bits = nullptr;
    }
    DibView view;
    if (usage != DIB_RGB_COLORS || section != nullptr || !ReadDibHeader(info, view) ||
        view.bitCount != 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto surface = std::make_shared<Surface>();
    surface->width = view.width;
    surface->height = view.height;
    surface->owned.assign(view.stride * size_t(view.height), 0);
    uint8_t* memory = surface->owned.data();
    if (view.bottomUp) {
        surface->origin = memory + (size_t(view.height) - 1) * view.stride;
        surface->stride = -ptrdiff_t(view.stride);
    } else {
        surface->origin = memory;
        surface->stride = ptrdiff_t(view.stride);
    }
    if (bits != nullptr) {
        *bits = memory;
    }
    std::lock_guard<std::mutex> lock(GdiLock());
    return RegisterBitmap(std::move(surface), true);
}

extern "C" HBITMAP WINAPI CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init,
                                         const void* bits, const BITMAPINFO* info, UINT usage) {
    if (header == nullptr || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int64_t height = header->biHeight < 0 ? -int64_t(header->biHeight) : header->biHeight;
    if (!ReasonableSize(header->biWidth, height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<Surface> surface = Surface::Make(header->biWidth, int(height));
    if ((init & CBM_INIT) && bits != nullptr) {
        DibView view;
        if (!ReadDibHeader(info, view)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        view.bits = static_cast<const uint8_t*>(bits);
        for (int y = 0; y < std::min(view.height, surface->height); ++y) {
            for (int x = 0; x < std::min(view.width, surface->width); ++x) {
                surface->Row(y)[x] = view.At(x, y);
            }
        }
    }
    std::lock_guard<std::mutex> lock(GdiLock());
    return RegisterBitmap(std::move(surface), false);
}

extern "C" COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color) {
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return CLR_INVALID;
    }
    const POINT p = c.ToSurface(x, y);
    if (c.surface == nullptr || !c.Inside(p.x, p.y)) {
        return CLR_INVALID;
    }
    c.Plot(p.x, p.y, PixelOf(color));
    return color & 0xFFFFFF;
}

extern "C" COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return CLR_INVALID;
    }
    const POINT p = c.ToSurface(x, y);
    if (c.surface == nullptr || !c.Inside(p.x, p.y)) {
        return CLR_INVALID;
    }
    return ColorOf(c.surface->Row(p.y)[p.x]);
}

extern "C" BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return FALSE;
    }
    const RECT r = c.ToSurface(Normalised(x, y, x + width, y + height));
    return Pattern(c, r, rop) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    std::lock_guard<std::mutex> lock(GdiLock());
    DeviceContext* context = FindDeviceContext(dc);
    if (context == nullptr) {
        return FALSE;
    }
    if (previous != nullptr) {
        *previous = context->drawing.position;
    }
    context->drawing.position = POINT{x, y};
    return TRUE;
}

// Bresenham from the current position, the end point left out as GDI leaves
// it; a wider pen puts a square of its width on each point.
extern "C" BOOL WINAPI LineTo(HDC dc, int x, int y) {
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return FALSE;
    }
    DrawingState& s = c.dc->drawing;
    const POINT from = c.ToSurface(s.position.x, s.position.y);
    const POINT to = c.ToSurface(x, y);
    s.position = POINT{x, y};
    const auto& pen = s.pen;
    if (!pen || pen->pen.style == PS_NULL || c.surface == nullptr) {
        return TRUE;
    }
    const uint32_t pixel = PixelOf(pen->pen.color);
    const int w = pen->pen.width;
    int64_t px = from.x;
    int64_t py = from.y;
    const int64_t dx = std::abs(int64_t(to.x) - px);
    const int64_t dy = -std::abs(int64_t(to.y) - py);
    const int sx = px < to.x ? 1 : -1;
    const int sy = py < to.y ? 1 : -1;
    int64_t err = dx + dy;
    while (px != to.x || py != to.y) {
        if (w <= 1) {
            c.Plot(LONG(px), LONG(py), pixel);
        } else {
            const LONG half = w / 2;
            c.Fill(RECT{LONG(px) - half, LONG(py) - half, LONG(px) - half + w, LONG(py) - half + w},
                   pixel);
        }
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
    return TRUE;
}

// The pen outlines the rectangle inside its edges, the brush fills the rest.
// With a null pen the filled rectangle is one pixel narrower and shorter, as
// documented.
extern "C" BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return FALSE;
    }
    RECT r = c.ToSurface(Normalised(left, top, right, bottom));
    const DrawingState& s = c.dc->drawing;
    const bool nullPen = !s.pen || s.pen->pen.style == PS_NULL;
    int w = 0;
    if (nullPen) {
        r.right -= 1;
        r.bottom -= 1;
    } else {
        w = s.pen->pen.width;
    }
    if (s.brush && !s.brush->brush.null) {
        c.Fill(RECT{r.left + w, r.top + w, r.right - w, r.bottom - w},
               PixelOf(s.brush->brush.color));
    }
    if (!nullPen) {
        Outline(c, r, w, PixelOf(s.pen->pen.color));
    }
    return TRUE;
}

extern "C" BOOL WINAPI BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX,
                              int sourceY, DWORD rop) {
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return FALSE;
    }
    const RECT area = c.ToSurface(Normalised(x, y, x + width, y + height));
    if (!SourceOp(rop)) {
        return Pattern(c, area, rop) ? TRUE : FALSE;
    }
    Canvas from;
    if (!MakeCanvas(source, from)) {
        return FALSE;
    }
    if (c.surface == nullptr || from.surface == nullptr) {
        return TRUE;
    }
    const POINT src =
        from.ToSurface(std::min(sourceX, sourceX + width), std::min(sourceY, sourceY + height));
    const RECT target = Intersection(c.clip, area);
    // Copied out first: source and destination may be the same surface.
    const LONG w = target.right - target.left;
    std::vector<uint32_t> row(size_t(std::max<LONG>(w, 0)));
    for (LONG ty = target.top; ty < target.bottom; ++ty) {
        const LONG syy = src.y + (ty - area.top);
        for (LONG i = 0; i < w; ++i) {
            const LONG sxx = src.x + (target.left + i - area.left);
            const bool inside =
                sxx >= 0 && syy >= 0 && sxx < from.surface->width && syy < from.surface->height;
            row[size_t(i)] = inside ? from.surface->Row(syy)[sxx] & 0xFFFFFF : 0xFFFFFFFF;
        }
        uint32_t* out = c.surface->Row(ty) + target.left;
        for (LONG i = 0; i < w; ++i) {
            if (row[size_t(i)] == 0xFFFFFFFF) {
                continue; // outside the source: left alone
            }
            out[i] = rop == SRCINVERT ? (out[i] ^ row[size_t(i)]) & 0xFFFFFF : row[size_t(i)];
        }
    }
    return TRUE;
}

extern "C" int WINAPI StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX,
                                    int sourceY, int sourceWidth, int sourceHeight,
                                    const void* bits, const BITMAPINFO* info, UINT usage,
                                    DWORD rop) {
    DibView view;
    if (bits == nullptr || usage != DIB_RGB_COLORS || !ReadDibHeader(info, view) ||
        !SourceOp(rop)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    view.bits = static_cast<const uint8_t*>(bits);
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return 0;
    }
    // A bottom-up DIB counts the source's y from its lowest row.
    const int64_t top = view.bottomUp ? int64_t(view.height) - sourceY - sourceHeight : sourceY;
    if (top < INT32_MIN || top > INT32_MAX) {
        return 0;
    }
    DrawDib(c, view, x, y, width, height, sourceX, int(top), sourceWidth, sourceHeight, rop);
    return view.height;
}

extern "C" int WINAPI SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height,
                                        int sourceX, int sourceY, UINT startScan, UINT lines,
                                        const void* bits, const BITMAPINFO* info, UINT usage) {
    DibView view;
    if (bits == nullptr || usage != DIB_RGB_COLORS || !ReadDibHeader(info, view) ||
        width > INT32_MAX || height > INT32_MAX || startScan > INT32_MAX || lines > INT32_MAX ||
        int64_t(startScan) + lines > view.height) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The bits hold only scans startScan .. startScan + lines - 1, counted in
    // memory order (from the bottom row for a bottom-up DIB).
    DibView part = view;
    part.height = int(lines);
    part.bits = static_cast<const uint8_t*>(bits);
    int firstRow = 0; // the part's rows in the whole DIB's top-down numbering
    if (view.bottomUp) {
        firstRow = view.height - int(startScan) - int(lines);
    } else {
        firstRow = int(startScan);
    }
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return 0;
    }
    const int64_t top64 =
        view.bottomUp ? int64_t(view.height) - sourceY - int64_t(height) : sourceY;
    if (top64 < INT32_MIN || top64 > INT32_MAX) {
        return 0;
    }
    // Draw from the part, shifting the whole DIB's rows to the part's.
    DrawDib(c, part, x, y, int(width), int(height), sourceX, int(top64) - firstRow, int(width),
            int(height), SRCCOPY);
    return int(lines);
}

namespace {

// Moves one of a DC's origins to where `to` says, handing back where it was.
template <typename To>
BOOL MoveOrigin(HDC dc, POINT DrawingState::*origin, LPPOINT previous, To to) {
    std::lock_guard<std::mutex> lock(GdiLock());
    DeviceContext* context = FindDeviceContext(dc);
    if (context == nullptr) {
        return FALSE;
    }
    POINT& o = context->drawing.*origin;
    if (previous != nullptr) {
        *previous = o;
    }
    o = to(o);
    return TRUE;
}

BOOL ReadOrigin(HDC dc, POINT DrawingState::*origin, LPPOINT out) {
    if (out == nullptr) {
        return FALSE;
    }
    return MoveOrigin(dc, origin, out, [](POINT o) { return o; });
}

} // namespace

extern "C" BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return MoveOrigin(dc, &DrawingState::windowOrigin, previous, [&](POINT) {
        return POINT{x, y};
    });
}

extern "C" BOOL WINAPI GetWindowOrgEx(HDC dc, LPPOINT origin) {
    return ReadOrigin(dc, &DrawingState::windowOrigin, origin);
}

extern "C" BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return MoveOrigin(dc, &DrawingState::viewportOrigin, previous, [&](POINT) {
        return POINT{x, y};
    });
}

extern "C" BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT origin) {
    return ReadOrigin(dc, &DrawingState::viewportOrigin, origin);
}

extern "C" BOOL WINAPI OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
    return MoveOrigin(dc, &DrawingState::viewportOrigin, previous, [&](POINT o) {
        return POINT{o.x + dx, o.y + dy};
    });
}

extern "C" int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c)) {
        return ERROR;
    }
    const RECT r = c.ToSurface(Normalised(left, top, right, bottom));
    DrawingState& s = c.dc->drawing;
    s.clip = s.clip ? Intersection(*s.clip, r) : r;
    return IsEmptyRect(*s.clip) ? NULLREGION : SIMPLEREGION;
}

extern "C" int WINAPI GetClipBox(HDC dc, LPRECT rect) {
    std::lock_guard<std::mutex> lock(GdiLock());
    Canvas c;
    if (!MakeCanvas(dc, c) || rect == nullptr) {
        return ERROR;
    }
    RECT clip;
    if (c.surface == nullptr) {
        // Nothing to draw on: the window's own extent, as if it were visible.
        clip = c.dc->target.bounds;
    } else {
        clip = c.clip;
    }
    if (IsEmptyRect(clip)) {
        *rect = RECT{};
        return NULLREGION;
    }
    *rect = RECT{clip.left - c.shift.x, clip.top - c.shift.y, clip.right - c.shift.x,
                 clip.bottom - c.shift.y};
    return SIMPLEREGION;
}

// The window's whole rectangle, frame and caption included; released with
// ReleaseDC like a client DC.
extern "C" HDC WINAPI GetWindowDC(HWND window) {
    auto context = std::make_unique<DeviceContext>();
    context->window = window;
    if (window != NULL) {
        context->target = ResolveWindowTarget(window, true);
    }
    std::lock_guard<std::mutex> lock(GdiLock());
    return RegisterDeviceContext(std::move(context));
}
