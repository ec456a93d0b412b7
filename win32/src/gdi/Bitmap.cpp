// Bitmap objects: compatible bitmaps, DIB sections whose bits the caller
// writes directly, and bitmaps made from a DIB.
#include "gdi/Dib.h"
#include "gdi/GdiLock.h"
#include "gdi/Objects.h"

#include <algorithm>

using namespace tempowin::gdi;

// A zero width or height gives the shared default bitmap instead of a new one. Other sizes get
// their own surface, or a null handle with the last error set if none can be made.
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
    // Only 32-bit sections in memory of their own are supported; palette colours and a file
    // mapping passed in section are refused.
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
    // The origin is the top row whatever the order in memory. A bottom-up bitmap 4 wide and 3 high
    // has a stride of 16, so the origin is 32 bytes in and each next row lies 16 bytes earlier.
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
    // The surface is private to this call until it is registered, so the lock is needed only from
    // here. Moving the shared pointer leaves the address given to the caller valid.
    std::lock_guard<std::mutex> lock(GdiLock());
    return RegisterBitmap(std::move(surface), true);
}

// The header gives the new bitmap's size, while info describes the pixels in bits; the two may
// differ.
extern "C" HBITMAP WINAPI CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init,
                                         const void* bits, const BITMAPINFO* info, UINT usage) {
    if (header == nullptr || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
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
        // Only the area common to both is copied; the rest keeps what Surface::Make put there.
        for (int y = 0; y < std::min(view.height, surface->height); ++y) {
            for (int x = 0; x < std::min(view.width, surface->width); ++x) {
                surface->Row(y)[x] = view.At(x, y);
            }
        }
    }
    std::lock_guard<std::mutex> lock(GdiLock());
    return RegisterBitmap(std::move(surface), false);
}
