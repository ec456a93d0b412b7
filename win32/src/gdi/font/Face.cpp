/*
 * Opens font files through FreeType and shares each open face through a small cache keyed by file
 * and face index. OpenFace answers from the cache, or opens, checks and numbers a face before
 * storing it. Holders share ownership, so a face evicted or forgotten stays open until the last of
 * them lets go.
 */
#include "gdi/font/Face.h"

#include <string>
#include <unordered_map>

namespace tempowin::gdi {

namespace {

constexpr size_t kFaceLimit = 8;

struct Faces {
    // Each face costs 1 against an unlimited cost, so only the entry count evicts.
    LruCache<std::string, std::shared_ptr<FaceEntry>, std::hash<std::string>> open{kFaceLimit,
                                                                                   SIZE_MAX};
    // Ids outlive the cache, so a face opened again keys the same glyphs.
    std::unordered_map<std::string, uint32_t> ids;
};

Faces& TheFaces() {
    static Faces* faces = new Faces(); // FreeType objects are never torn down at exit
    return *faces;
}

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

} // namespace

std::shared_ptr<FaceEntry> OpenFace(const FaceMatch& match) {
    Faces& f = TheFaces();
    const std::string key = match.file + '\n' + std::to_string(match.index);
    if (auto* cached = f.open.Find(key)) {
        return *cached;
    }
    if (Library() == nullptr) {
        return nullptr;
    }
    auto entry = std::make_shared<FaceEntry>();
    if (FT_New_Face(Library(), match.file.c_str(), match.index, &entry->face) != 0) {
        entry->face = nullptr;
        return nullptr;
    }
    // Returning here drops the entry, whose destructor closes the face.
    if (!FT_IS_SCALABLE(entry->face) || entry->face->units_per_EM == 0) {
        return nullptr;
    }
    FT_Select_Charmap(entry->face, FT_ENCODING_UNICODE);
    // Ids start at 1 and are never erased, so the map's size plus one is always unused; a known
    // key keeps its old id.
    auto id = f.ids.try_emplace(key, uint32_t(f.ids.size() + 1)).first;
    entry->id = id->second;
    f.open.Insert(key, entry, 1);
    return entry;
}

void ForgetFaces() {
    TheFaces().open.Clear();
}

size_t FaceCount() {
    return TheFaces().open.Size();
}

} // namespace tempowin::gdi
