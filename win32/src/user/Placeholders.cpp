// Stand-ins until the window manager lands: there are no windows yet, so
// nothing can receive a message.
#include <windows.h>

extern "C" LRESULT WINAPI SendMessageA(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}
