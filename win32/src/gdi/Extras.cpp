// The GDI layer's extras for hosts, tests and benchmarks (tempowin/gdi.h).
#include "gdi/DeviceContext.h"
#include "gdi/font/Font.h"
#include "gdi/GdiLock.h"

#include <tempowin/gdi.h>

#include <algorithm>
#include <cstring>

using namespace tempowin::gdi;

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

extern "C" SIZE_T TempoGdiObjectCount(void) {
    std::lock_guard<std::mutex> lock(GdiLock());
    return ObjectCount() + DeviceContextCount();
}
