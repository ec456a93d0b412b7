// A logical font realized: an open face at a whole number of pixels an em,
// with what must be synthesised and the metrics GDI reports for it.
#pragma once

#include "gdi/font/Face.h"
#include "gdi/font/Font.h"

#include FT_SIZES_H

namespace tempowin::gdi {

class RealizedFont {
public:
    std::shared_ptr<FaceEntry> face;
    FT_Size size = nullptr;
    int32_t ppem = 0;
    bool embolden = false;
    bool oblique = false;
    TEXTMETRICA metrics{};
    std::string file;

    RealizedFont() = default;
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;
    ~RealizedFont() {
        if (size) {
            FT_Done_Size(size); // before the face it belongs to is released
        }
    }
};

} // namespace tempowin::gdi
