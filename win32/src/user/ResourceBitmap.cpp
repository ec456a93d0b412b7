// Bitmaps from a module's resources: the packed DIB a bitmap resource holds.
#include "user/ResourceBitmap.h"

#include "kernel/ResourceModule.h"

#include <algorithm>
#include <cstring>

namespace tempowin::user {

// Turns a bitmap resource into a bitmap object. PackedDib checks the header, works out where the
// colour table ends and the bits begin, and sets its outputs only on success; they point into the
// resource data itself, which must outlive them. LoadBitmapA finds the resource and creates the
// bitmap from those pointers.
bool PackedDib(std::span<const BYTE> dib, const BITMAPINFO** info, const void** bits) {
    if (dib.size() < sizeof(BITMAPINFOHEADER)) {
        return false;
    }
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof h);
    if (h.biSize < sizeof h || h.biSize > dib.size() || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == INT32_MIN || h.biWidth > 65536 || h.biHeight > 65536 || h.biHeight < -65536) {
        return false;
    }
    size_t table = 0;
    if (h.biBitCount <= 8) {
        const size_t full = size_t(1) << h.biBitCount;
        // A 4-bit image with biClrUsed 0 has the full 16 entries of 4 bytes, 64 in all; a larger
        // biClrUsed is capped at full.
        table = (h.biClrUsed == 0 ? full : std::min<size_t>(h.biClrUsed, full)) * 4;
    } else if (h.biCompression == BI_BITFIELDS) {
        table = 12;
    }
    // Rows are padded to 4 bytes: 10 pixels of 24 bits need 30 bytes and take 32.
    const size_t stride = (size_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    const size_t rows = size_t(h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight);
    const size_t offset = h.biSize + table;
    // The offset is tested first so that the subtraction cannot wrap below zero.
    if (offset > dib.size() || stride * rows > dib.size() - offset) {
        return false;
    }
    // The header is read in place: resource data is 4-byte aligned.
    *info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    *bits = dib.data() + offset;
    return true;
}

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    if (instance == nullptr || name == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr; // no system bitmaps here
    }
    const tempowin::ResourceEntry* entry = tempowin::FindModuleResource(instance, name, RT_BITMAP);
    const BITMAPINFO* info = nullptr;
    const void* bits = nullptr;
    if (entry == nullptr || !PackedDib(entry->data, &info, &bits)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return CreateDIBitmap(nullptr, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
}
