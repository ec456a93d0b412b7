// The window manager's record of a window, and the table of live windows.
// Windows belong to the thread that created them and are used from it, as on
// Windows; only the table itself is shared between threads.
#pragma once

#include "user/Class.h"

#include <windows.h>

#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace tempowin::user {

// What a dialog keeps of its own (see Dialog.h).
struct DialogState {
    bool ended = false;
    INT_PTR result = 0;
    // Dialog base units in pixels: what one average character of the dialog's
    // font measures (x per 4 units, y per 8 units).
    int baseX = 6;
    int baseY = 13;
    HFONT font = nullptr;
    HFONT ownedFont = nullptr; // the template's font, made for this dialog
    int defaultId = 0;         // from DM_SETDEFID; 0 means "look for the default push button"
};

// What the standard controls keep of their own (see controls/Controls.h).
struct ControlState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    HANDLE image = nullptr;               // from STM_SETIMAGE
    std::span<const BYTE> bitmapResource; // the packed DIB of an SS_BITMAP static
    HFONT font = nullptr;                 // from WM_SETFONT; null draws in the system font
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC proc = nullptr;
    HWND parent = nullptr; // for WS_CHILD windows
    HWND owner = nullptr;  // for top-level windows
    std::vector<HWND> children;
    LONG_PTR id = 0;
    std::string text;
    RECT rect{}; // in the parent's client coordinates; on the screen for top-level windows
    DWORD style = 0;
    DWORD exStyle = 0;
    HINSTANCE instance = nullptr;
    std::vector<BYTE> extra;
    LONG_PTR userData = 0;
    std::thread::id thread;
    bool updatePending = false;
    bool eraseBackground = false;
    RECT update{}; // client coordinates
    bool destroying = false;
    std::unique_ptr<DialogState> dialog;
    ControlState control;
};

std::shared_ptr<Window> FindWindow(HWND handle);
// FindWindow, setting ERROR_INVALID_WINDOW_HANDLE when there is no such window.
std::shared_ptr<Window> NeedWindow(HWND handle);
// Every live window, in creation order.
std::vector<std::shared_ptr<Window>> AllWindows();
// Gives the window its handle and enters it into the table.
HWND AddWindow(std::shared_ptr<Window> window);
void RemoveWindow(HWND handle);

// Whether window lies anywhere below ancestor among its WS_CHILD descendants.
bool IsAncestor(HWND ancestor, HWND window);

// Creates a window, growing its window bytes to at least minExtra; a dialog's
// state comes with it from the dialog manager.
HWND CreateWindowInternal(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                          int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                          LPVOID param, size_t minExtra, std::unique_ptr<DialogState> dialog);

} // namespace tempowin::user
