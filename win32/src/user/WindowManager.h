// The window manager's own records: classes, windows and the per-window state
// of the dialog manager and the standard controls. Windows belong to the
// thread that created them and are used from it, as on Windows; only the
// handle table itself is shared between threads.
#pragma once

#include <windows.h>

#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace tempowin::user {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    WNDCLASSA info{};
    bool global = false; // CS_GLOBALCLASS or a system class
};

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

// What BUTTON and STATIC keep of their own.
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
// Every live window, in creation order.
std::vector<std::shared_ptr<Window>> AllWindows();
// The non-client insets (frame and caption) of a window of this style.
RECT NonClientInsets(DWORD style, DWORD exStyle);
// Creates a window, growing its window bytes to at least minExtra.
HWND CreateWindowInternal(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                          int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                          LPVOID param, size_t minExtra, std::unique_ptr<DialogState> dialog);

// Painting bookkeeping for the message queue.
bool WindowAndAncestorsVisible(const Window& window);
void InvalidateTree(Window& window, const RECT* clientRect, bool erase);

// The standard classes' window procedures.
// WM_SETFONT and WM_GETFONT as every standard control answers them: true
// when msg was one of the two, with its answer in result.
bool AnswerFontMessage(HWND hwnd, Window& w, UINT msg, WPARAM wParam, LPARAM lParam,
                       LRESULT& result);

LRESULT CALLBACK ButtonWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK DialogWndProc(HWND, UINT, WPARAM, LPARAM);

inline constexpr char kDialogClassName[] = "#32770";

// Automation: called by the modal loop; see tempowin/automation.h.
BOOL RunAutomation(HWND dialog, UINT event, bool* installed);

} // namespace tempowin::user
