// The STATIC class: text labels and pictures. An SS_BITMAP static names its
// bitmap resource in its text and sizes itself to the picture, as on Windows.
#include "user/controls/Controls.h"

#include <cstring>

#include "kernel/ResourceModule.h"

namespace tempowin {

// The size field at the start picks the layout. A 12-byte header holds unsigned 16-bit width and
// height at offsets 4 and 6; one of 40 bytes or more holds signed 32-bit values at 4 and 8. Sizes
// from 13 to 39 are refused. The outputs are written only on success.
bool ReadDibSize(std::span<const BYTE> dib, int* width, int* height) {
    if (dib.size() < 12) {
        return false;
    }
    DWORD headerSize;
    // Copied out with memcpy because a span of bytes promises no alignment for a DWORD.
    std::memcpy(&headerSize, dib.data(), 4);
    if (headerSize == 12) {
        WORD w, h;
        std::memcpy(&w, dib.data() + 4, 2);
        std::memcpy(&h, dib.data() + 6, 2);
        *width = w;
        *height = h;
        return true;
    }
    if (headerSize < 40 || dib.size() < 40) {
        return false;
    }
    LONG w, h;
    std::memcpy(&w, dib.data() + 4, 4);
    std::memcpy(&h, dib.data() + 8, 4);
    // A negative height marks rows stored top first, so -32 is reported as 32. INT32_MIN has no
    // positive counterpart and must be refused before the negation below.
    if (w <= 0 || h == 0 || h == INT32_MIN) {
        return false;
    }
    *width = w;
    *height = h < 0 ? -h : h;
    return true;
}

} // namespace tempowin

namespace tempowin::user {

namespace {

bool IsImageStatic(DWORD style) {
    DWORD kind = style & SS_TYPEMASK;
    return kind == SS_BITMAP || kind == SS_ICON;
}

// The window changes only once the resource is found and its header read; otherwise it keeps the
// rectangle it was created with.
void LoadImageResource(Window& w, const CREATESTRUCTA& cs) {
    const char* name = cs.lpszName;
    LPCSTR resourceName = nullptr;
    if (name && static_cast<BYTE>(name[0]) == 0xFF) {
        // An ordinal follows the 0xFF mark low byte first: FF 2C 01 gives 0x012C, or 300.
        WORD ordinal =
            static_cast<WORD>(static_cast<BYTE>(name[1]) | (static_cast<BYTE>(name[2]) << 8));
        resourceName = MAKEINTRESOURCEA(ordinal);
    } else if (name && name[0] != '\0') {
        resourceName = name;
    }
    if (!resourceName || (w.style & SS_TYPEMASK) != SS_BITMAP) {
        return;
    }
    const ResourceEntry* entry = FindModuleResource(cs.hInstance, resourceName, RT_BITMAP);
    int width = 0;
    int height = 0;
    if (entry && ReadDibSize(entry->data, &width, &height)) {
        w.control.bitmapResource = entry->data;
        // The top left corner stays put and only the far edges move: left 10 and a picture 32 wide
        // give right 42.
        if (!(w.style & (SS_CENTERIMAGE | SS_REALSIZECONTROL))) {
            w.rect.right = w.rect.left + width;
            w.rect.bottom = w.rect.top + height;
        }
    }
}

} // namespace

// Returns true when the message was a font message, and only then is the result set.
bool AnswerFontMessage(HWND hwnd, Window& w, UINT msg, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) {
    if (msg == WM_SETFONT) {
        w.control.font = reinterpret_cast<HFONT>(wParam);
        if (lParam) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        result = 0;
        return true;
    }
    if (msg == WM_GETFONT) {
        result = reinterpret_cast<LRESULT>(w.control.font);
        return true;
    }
    return false;
}

LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto w = FindWindow(hwnd);
    if (!w) {
        return 0;
    }
    if (LRESULT result = 0; AnswerFontMessage(hwnd, *w, msg, wParam, lParam, result)) {
        return result;
    }
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs && IsImageStatic(w->style)) {
            LoadImageResource(*w, *cs);
            // The caller's structure is const, so the blank name goes into a copy.
            // LoadImageResource must run first, as it needs the real name.
            CREATESTRUCTA textless = *cs;
            textless.lpszName = ""; // the text named the picture
            return DefWindowProcA(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&textless));
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // HTTRANSPARENT passes the mouse to the window beneath, so a label takes clicks only with
        // SS_NOTIFY.
        return (w->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case STM_SETIMAGE: {
        // The previous handle goes back to the sender, and neither image is deleted here.
        HANDLE old = w->control.image;
        w->control.image = reinterpret_cast<HANDLE>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_PAINT:
        PaintStatic(hwnd, *w);
        return 0;
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(w->control.image);
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace tempowin::user
