// Cursors. There is no pointer on the screen, but a window's code still sets
// the cursor and reads it back, so the shape is tracked as a handle.
#include <windows.h>

#include <atomic>

namespace {

// The system cursors by id; a handle is the address of its slot.
constexpr WORD kSystemCursors[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                   32644, 32645, 32646, 32648, 32649, 32650, 32651};
int cursorSlots[sizeof kSystemCursors / sizeof kSystemCursors[0]];

std::atomic<HCURSOR> currentCursor{nullptr};

} // namespace

extern "C" HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
    if (instance == nullptr && IS_INTRESOURCE(cursorName)) {
        WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(cursorName));
        for (size_t i = 0; i < sizeof kSystemCursors / sizeof kSystemCursors[0]; ++i) {
            if (kSystemCursors[i] == id) {
                return reinterpret_cast<HCURSOR>(&cursorSlots[i]);
            }
        }
    }
    // Modules carry no cursor resources.
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

extern "C" HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    return currentCursor.exchange(cursor);
}

extern "C" HCURSOR WINAPI GetCursor(void) {
    return currentCursor.load();
}
