// The GDI layer's extras for hosts, tests and benchmarks (tempowin/gdi.h).
#include "gdi/DeviceContext.h"
#include "gdi/font/FaceMatch.h"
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

// Copies as much of the path as fits, always zero-terminated, but returns the full length, so a
// result of size or more tells the caller the text was cut. With size 8 and a 20-byte path, 7
// bytes and a zero are written and 20 comes back.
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

namespace {

// Takes the capacity from the array type and cuts text that does not fit: a 40-byte string going
// into char[32] keeps 31 bytes and the zero.
template <size_t N> void CopyText(char (&to)[N], const std::string& from) {
    const size_t n = std::min(from.size(), N - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

} // namespace

extern "C" BOOL TempoMatchFont(const LOGFONTA* font, TempoFontMatch* match) {
    if (font == nullptr || match == nullptr) {
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(GdiLock());
    FaceMatch found;
    if (!MatchFace(RequestFor(*font), found)) {
        return FALSE;
    }
    // Reached only after a successful match, so a FALSE return leaves the caller's struct
    // untouched.
    std::memset(match, 0, sizeof *match);
    CopyText(match->family, found.family);
    CopyText(match->style, found.style);
    CopyText(match->file, found.file);
    match->requested = found.requested ? TRUE : FALSE;
    match->standIn = found.standIn ? TRUE : FALSE;
    match->syntheticBold = found.embolden ? TRUE : FALSE;
    match->syntheticItalic = found.oblique ? TRUE : FALSE;
    return TRUE;
}

extern "C" int TempoEnumFontFaces(TempoFontFaceProc proc, void* context) {
    std::vector<std::pair<std::string, std::string>> faces;
    {
        // The list is taken under the lock and the lock dropped before the callbacks run. GdiLock
        // is a plain std::mutex, so a callback that called another function here would deadlock if
        // it were still held.
        std::lock_guard<std::mutex> lock(GdiLock());
        faces = ListFaces();
    }
    if (proc != nullptr) {
        for (const auto& [family, style] : faces) {
            proc(family.c_str(), style.c_str(), context);
        }
    }
    // A null proc skips the callbacks and still gets the count.
    return int(faces.size());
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
