// What a window holds: its text, styles, id, procedure and window bytes.
#include "user/Window.h"

#include <cstring>

using namespace tempowin::user;

namespace {

// The window bytes at index, size of them; null, with ERROR_INVALID_INDEX,
// when they do not all lie within the window's bytes.
BYTE* WindowBytes(Window& w, int index, size_t size) {
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    // With 8 window bytes, index 4 and size 4 just fit, while index 4 and size 8 need 12 and fail.
    if (index < 0 || static_cast<size_t>(index) + size > w.extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return nullptr;
    }
    return w.extra.data() + index;
}

} // namespace

extern "C" BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The text goes through the window procedure rather than into the record, so a control or a
    // subclass can act on it or refuse it.
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

extern "C" int WINAPI GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
    if (text == nullptr || maxCount <= 0) {
        return 0;
    }
    // Terminated before the handle is checked, so the caller holds an empty string even when the
    // call fails.
    text[0] = '\0';
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                         reinterpret_cast<LPARAM>(text)));
}

extern "C" int WINAPI GetWindowTextLengthA(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// Named indexes are negative and pick a field of the record; any other index is taken as an offset
// into the window bytes. A 0 can be a stored value or a failure.
extern "C" LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
    auto w = NeedWindow(hwnd);
    if (!w) {
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID:
        return w->id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA:
        return w->userData;
    default:
        break;
    }
    const BYTE* bytes = WindowBytes(*w, index, sizeof(LONG_PTR));
    if (bytes == nullptr) {
        return 0;
    }
    LONG_PTR value;
    // Copied rather than read through a LONG_PTR pointer, because the offset need not be aligned.
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

extern "C" LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    auto w = NeedWindow(hwnd);
    if (!w) {
        return 0;
    }
    // Read before anything is written. For an offset out of range this call already fails with
    // ERROR_INVALID_INDEX, and the check further down then keeps the write from happening.
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC:
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HINSTANCE:
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT:
        if (!(w->style & WS_CHILD)) {
            w->owner = reinterpret_cast<HWND>(value);
        }
        return old;
    case GWLP_ID:
        w->id = value;
        return old;
    case GWL_STYLE:
        w->style = static_cast<DWORD>(value);
        return old;
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(value);
        return old;
    case GWLP_USERDATA:
        w->userData = value;
        return old;
    default:
        break;
    }
    BYTE* bytes = WindowBytes(*w, index, sizeof(LONG_PTR));
    if (bytes == nullptr) {
        return 0;
    }
    std::memcpy(bytes, &value, sizeof value);
    return old;
}

extern "C" LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
    auto w = NeedWindow(hwnd);
    if (!w) {
        return 0;
    }
    // Offsets are handled here because the LongPtr call asks for sizeof(LONG_PTR) bytes. In a
    // 64-bit build, a LONG at offset 4 of 8 window bytes is valid here but would be out of range
    // there.
    if (index >= 0) {
        const BYTE* bytes = WindowBytes(*w, index, sizeof(LONG));
        if (bytes == nullptr) {
            return 0;
        }
        LONG value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

extern "C" LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
    auto w = NeedWindow(hwnd);
    if (!w) {
        return 0;
    }
    if (index >= 0) {
        BYTE* bytes = WindowBytes(*w, index, sizeof(LONG));
        if (bytes == nullptr) {
            return 0;
        }
        // The old value must be copied out before the new one overwrites the same bytes.
        LONG old;
        std::memcpy(&old, bytes, sizeof old);
        std::memcpy(bytes, &value, sizeof value);
        return old;
    }
    // The value is widened with its sign, which does no harm to styles: they are cut back to a
    // DWORD, so -1 is stored as 0xFFFFFFFF.
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}
