// The GDI layer's glyph requests as a plug-in makes them, for any code page,
// LOGFONTA bytes, font height, code, format and buffer size, with fonts made,
// selected and deleted in any order.
//
// Input: code page, LOGFONTA bytes, then one request after another.
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzTargets.h"

#include <tempowin/codepage.h>
#include <tempowin/gdi.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace fuzz::gdi_glyphs {

namespace {

// Face names mostly from the installed set, so that runs reach glyphs rather
// than fontconfig's matching; now and then the input's own bytes.
const char* const kFaces[] = {"Arial",
                              "Liberation Serif",
                              "Liberation Mono",
                              "DejaVu Sans",
                              "Noto Sans CJK JP",
                              "Noto Serif CJK KR",
                              ""};
const UINT kCodePages[] = {1252, 932, 936, 949, 950};
// Heights up to the GDI layer's cap take long to rasterise; most runs stay
// well below it.
constexpr LONG kUsualHeight = 200;
constexpr int kMaxRequests = 24;

MAT2 Identity() {
    MAT2 m;
    std::memset(&m, 0, sizeof m);
    m.eM11.value = 1;
    m.eM22.value = 1;
    return m;
}

// Everything a run made, released at its end whatever the requests did.
struct Resources {
    HDC dc = nullptr;
    std::vector<HFONT> fonts;
    HGDIOBJ kept = nullptr;
    ~Resources() {
        if (dc != nullptr) {
            SelectObject(dc, kept);
            ReleaseDC(nullptr, dc);
        }
        for (HFONT font : fonts) {
            DeleteObject(font);
        }
    }
};

void GlyphRequest(HDC dc, FuzzInput& in) {
    const UINT code = in.Pick(4) == 0 ? in.Word32() : in.Word16();
    const uint8_t how = in.Byte();
    static const UINT kFormats[] = {GGO_METRICS, GGO_BITMAP, GGO_NATIVE, GGO_GRAY8_BITMAP};
    UINT format = kFormats[how & 3];
    if (how & 4) {
        format |= GGO_GLYPH_INDEX;
    }
    MAT2 transform = Identity();
    if ((how & 0x18) == 0x18) {
        in.Bytes(&transform, sizeof transform);
    }
    GLYPHMETRICS metrics;
    const DWORD needed = GetGlyphOutlineA(dc, code, format, &metrics, 0, nullptr, &transform);
    if (needed == GDI_ERROR || (format & ~UINT(GGO_GLYPH_INDEX)) != GGO_BITMAP) {
        return;
    }
    // The bitmap is top row first, each row padded to 4 bytes: its size says
    // so, or the glyph is blank.
    const size_t stride = (size_t(metrics.gmBlackBoxX) + 31) / 32 * 4;
    if (needed != 0 && needed != stride * metrics.gmBlackBoxY) {
        Fail("GGO_BITMAP size disagrees with the black box");
    }
    // Exactly the room asked for, or a little more or less: an overrun is an
    // ASan report.
    const int slack = int(how >> 5) - 3;
    const DWORD room = DWORD(std::max<int64_t>(0, int64_t(needed) + slack));
    std::vector<unsigned char> buffer(room);
    GLYPHMETRICS again;
    const DWORD written = GetGlyphOutlineA(dc, code, format, &again, room,
                                           room ? buffer.data() : nullptr, &transform);
    if (room >= needed && written != needed) {
        Fail("GGO_BITMAP wrote another size than it asked for");
    }
    if (room != 0 && room < needed && written != GDI_ERROR) {
        Fail("GGO_BITMAP accepted a buffer too small");
    }
}

void RunRequests(Resources& made, LOGFONTA& font, FuzzInput& in) {
    made.dc = GetDC(nullptr);
    made.fonts.push_back(CreateFontIndirectA(&font));
    made.kept = SelectObject(made.dc, made.fonts.back());

    for (int request = 0; request < kMaxRequests && in.Remaining() > 0; ++request) {
        switch (in.Pick(6)) {
        case 0: {
            TEXTMETRICA metrics;
            GetTextMetricsA(made.dc, &metrics);
            break;
        }
        case 1: {
            std::vector<char> text(in.Byte() % 32);
            in.Bytes(text.data(), text.size());
            SIZE extent;
            GetTextExtentPoint32A(made.dc, text.data(), int(text.size()), &extent);
            break;
        }
        case 2:
        case 3:
            GlyphRequest(made.dc, in);
            break;
        case 4: {
            // Another height of the same font, selected over the current one.
            font.lfHeight = in.Int32() % kUsualHeight;
            HFONT next = CreateFontIndirectA(&font);
            made.fonts.push_back(next);
            SelectObject(made.dc, next);
            break;
        }
        case 5:
            // Deleting the selected font: GDI refuses it or the DC must cope.
            if (!made.fonts.empty()) {
                const size_t which = in.Byte() % made.fonts.size();
                if (DeleteObject(made.fonts[which])) {
                    made.fonts.erase(made.fonts.begin() + std::ptrdiff_t(which));
                }
            }
            break;
        }
    }
}

} // namespace

int FuzzOne(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t page = in.Byte();
    if (page < 0xF0) {
        TempoSetACP(kCodePages[page % std::size(kCodePages)]);
    } else {
        TempoSetACP(in.Word16()); // mostly a page the layer refuses
    }

    LOGFONTA font;
    in.Bytes(&font, sizeof font);
    const uint8_t faceChoice = in.Byte();
    if (faceChoice % 8 != 7) {
        std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
        const char* face = kFaces[faceChoice % std::size(kFaces)];
        std::memcpy(font.lfFaceName, face, std::strlen(face));
    }
    if ((faceChoice & 0xF0) != 0xF0) {
        font.lfHeight %= kUsualHeight;
    }

    const SIZE_T objectsBefore = TempoGdiObjectCount();
    {
        Resources made;
        RunRequests(made, font, in);
    }
    if (TempoGdiObjectCount() != objectsBefore) {
        Fail("a font or device context outlived its release");
    }
    TempoSetACP(1252);
    return 0;
}

} // namespace fuzz::gdi_glyphs
