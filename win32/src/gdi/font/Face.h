// FreeType faces opened from the files that font matching names, kept open
// and cached, each with an id that keys its glyphs.
#pragma once

#include "gdi/font/FaceMatch.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>

namespace tempowin::gdi {

struct FaceEntry {
    FT_Face face = nullptr;
    uint32_t id = 0; // the same for every opening of one file and index
    FaceEntry() = default;
    FaceEntry(const FaceEntry&) = delete;
    FaceEntry& operator=(const FaceEntry&) = delete;
    ~FaceEntry() {
        if (face) {
            FT_Done_Face(face);
        }
    }
};

// Null when the file cannot be opened or holds no scalable face.
std::shared_ptr<FaceEntry> OpenFace(const FaceMatch& match);
void ForgetFaces();
size_t FaceCount();

} // namespace tempowin::gdi
