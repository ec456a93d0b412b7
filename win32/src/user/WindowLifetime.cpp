// Creating and destroying windows: WM_NCCREATE and WM_CREATE on the way in,
// WM_DESTROY down the tree and WM_NCDESTROY on the way out.
#include "user/Focus.h"
#include "user/Position.h"
#include "user/Window.h"

#include <algorithm>

namespace tempowin::user {

namespace {

void SendDestroyTree(HWND hwnd) {
    // The parent hears WM_DESTROY while its children still exist, so it can
    // read them back (the setup dialog does).
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    // Looked up again because the WM_DESTROY handler may have changed or removed the window.
    if (auto w = FindWindow(hwnd)) {
        // A copy, since handlers run during the loop may alter the parent's list.
        std::vector<HWND> children = w->children;
        for (HWND child : children) {
            if (auto c = FindWindow(child)) {
                // Marked before its message goes out, so a DestroyWindow on this child from a
                // handler returns at once instead of starting a second teardown.
                c->destroying = true;
                SendDestroyTree(child);
            }
        }
    }
}

// Works from the bottom up: the children have had WM_NCDESTROY and left the table before their
// parent gets its own. The shared pointer keeps the record usable until the function returns.
void FreeTree(HWND hwnd) {
    auto w = FindWindow(hwnd);
    if (!w) {
        return;
    }
    // The copy is needed because each child erases itself from w->children as it is freed.
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        FreeTree(child);
    }
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    ForgetInput(hwnd);
    if (auto parent = FindWindow(w->parent)) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    }
    RemoveWindow(hwnd);
}

} // namespace

// Failures before AddWindow leave nothing to undo. Once the window is in the table, its procedure
// runs during creation and may refuse it or destroy it, so each later exit either frees the window
// or checks that it still exists.
HWND CreateWindowInternal(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                          int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                          LPVOID param, size_t minExtra, std::unique_ptr<DialogState> dialog) {
    std::shared_ptr<WindowClass> cls = className ? FindClass(className, instance) : nullptr;
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    auto parentWindow = parent ? FindWindow(parent) : nullptr;
    if ((style & WS_CHILD) && !parentWindow) {
        SetLastError(parent ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    // A default x also overrides y, and a default width also overrides height, whatever was passed
    // for them.
    if (x == CW_USEDEFAULT) {
        x = y = 0;
    }
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }

    auto w = std::make_shared<Window>();
    w->windowClass = cls;
    w->proc = cls->info.lpfnWndProc;
    w->style = style & ~WS_VISIBLE; // shown after WM_CREATE, as CreateWindowEx does
    w->exStyle = exStyle;
    w->instance = instance;
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    // The larger request wins and the bytes start as zero: a class asking for 4 with a minExtra of
    // 30 gets 30. A negative cbWndExtra counts as 0.
    w->extra.assign(
        std::max<size_t>(static_cast<size_t>(std::max(cls->info.cbWndExtra, 0)), minExtra), 0);
    w->thread = std::this_thread::get_id();
    w->dialog = std::move(dialog);
    if (style & WS_CHILD) {
        w->parent = parent;
        // For a child window the menu argument carries the control id.
        w->id = reinterpret_cast<LONG_PTR>(menu);
    } else if (parentWindow) {
        // An owner is always a top-level window.
        HWND top = parent;
        // Climbs past child windows, so naming a button inside a dialog as the owner makes the
        // dialog the owner.
        for (auto p = parentWindow; p && (p->style & WS_CHILD); p = FindWindow(p->parent)) {
            top = p->parent;
        }
        w->owner = top;
    }
    // Taken now because the next line moves w away.
    const bool child = w->parent != nullptr;
    HWND hwnd = AddWindow(std::move(w));
    if (child) {
        parentWindow->children.push_back(hwnd);
    }

    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    // The procedure sees the style as requested, WS_VISIBLE included, although the record does not
    // have that bit yet.
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // A window refused here is freed without WM_DESTROY; one refused at WM_CREATE goes through the
    // whole of DestroyWindow and gets it.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        FreeTree(hwnd);
        return nullptr;
    }
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The procedure may have destroyed its own window during WM_CREATE. The return below checks
    // again, as the size, move and show steps can run handlers too.
    if (!IsWindow(hwnd)) {
        return nullptr;
    }
    SendSizeAndMove(hwnd);
    if (style & WS_VISIBLE) {
        ShowWindow(hwnd, SW_SHOW);
    }
    return IsWindow(hwnd) ? hwnd : nullptr;
}

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName,
                                       DWORD style, int x, int y, int width, int height,
                                       HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowInternal(exStyle, className, windowName, style, x, y, width, height, parent,
                                menu, instance, param, 0, nullptr);
}

extern "C" BOOL WINAPI DestroyWindow(HWND hwnd) {
    auto w = NeedWindow(hwnd);
    if (!w) {
        return FALSE;
    }
    // A handler that calls DestroyWindow again during the teardown ends here, and the outer call
    // finishes the work.
    if (w->destroying) {
        return TRUE;
    }
    w->destroying = true;
    // Owned windows go first, as on Windows.
    for (auto& other : AllWindows()) {
        // AllWindows returned a snapshot, so a window destroyed earlier in this loop can still
        // turn up; its flag stays set in the record, and it is skipped.
        if (other->owner == hwnd && !other->destroying) {
            DestroyWindow(other->handle);
        }
    }
    DropFocusWithin(hwnd);
    w->style &= ~WS_VISIBLE;
    SendDestroyTree(hwnd);
    FreeTree(hwnd);
    return TRUE;
}
