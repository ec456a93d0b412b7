// Stand-ins until the window manager lands: there are no windows yet, so
// nothing can receive a message and every message box goes to stderr.
#include <windows.h>

#include <cstdio>

extern "C" LRESULT WINAPI SendMessageA(HWND, UINT, WPARAM, LPARAM) { return 0; }

extern "C" int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "Error", text ? text : "");
    return IDOK;
}
