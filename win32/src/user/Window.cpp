// Window classes and windows: creation, destruction, the family tree,
// rectangles, texts, styles and window bytes, focus and capture.
#include "user/Paint.h"
#include "user/WindowManager.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace tempowin::user {

namespace {

// The virtual screen a window can be placed on: there is no display.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
// The frame and caption sizes feed both NonClientInsets and GetSystemMetrics, so the layout and
// the reported metrics agree.
constexpr int kCaptionHeight = 18;
constexpr int kFixedFrame = 3;
constexpr int kSizingFrame = 4;

// Guards the two tables and their counters, not the fields of a Window. It is not recursive and
// FindWindow takes it, so it must be free whenever a message is sent.
std::mutex tableMutex;
// Ordered by handle, and handles only grow, so walking the map gives creation order. GetWindow
// relies on this for top-level windows.
std::map<uintptr_t, std::shared_ptr<Window>> windows;
// Raised by 4 before each use, so the first window gets 0x10004 and the handle of a destroyed
// window isn't given out again.
uintptr_t nextHandle = 0x10000;
std::vector<std::shared_ptr<WindowClass>> classes;
// An atom can stand in for a class name: its value fits in 16 bits, which is how IS_INTRESOURCE
// tells it from a string pointer.
ATOM nextAtom = 0xC000;

// These hold handles, not references, and each thread has its own set. A handle may outlive its
// window, so the getters check it with IsWindow.
thread_local HWND focusWindow = nullptr;
thread_local HWND captureWindow = nullptr;
thread_local HWND activeWindow = nullptr;

// Folds ASCII letters only, whatever the locale, so class names compare the same everywhere. Other
// bytes pass unchanged.
std::string Lower(const char* s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

void RegisterSystemClass(const char* name, WNDPROC proc, int extra) {
    auto cls = std::make_shared<WindowClass>();
    cls->name = name;
    cls->atom = nextAtom++;
    cls->info.lpfnWndProc = proc;
    cls->info.cbWndExtra = extra;
    cls->info.style = CS_GLOBALCLASS;
    cls->info.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    cls->global = true;
    classes.push_back(cls);
}

// Callers hold tableMutex.
void EnsureSystemClasses() {
    // Run from the start of each lookup, so the built-in classes take the first atoms and are
    // there before a program registers its own.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    RegisterSystemClass("Button", ButtonWndProc, 0);
    RegisterSystemClass("Static", StaticWndProc, 0);
    RegisterSystemClass(kDialogClassName, DialogWndProc, DLGWINDOWEXTRA);
}

// Finds a class by name or atom; the caller holds tableMutex. A local class of the given instance
// wins over a global one wherever it stands in the list, so a program with its own "button" gets
// that one while other instances get the built-in. With localOnly a global match is ignored.
std::shared_ptr<WindowClass> LookUpClass(LPCSTR name, HINSTANCE instance, bool localOnly) {
    EnsureSystemClasses();
    std::shared_ptr<WindowClass> global;
    for (auto& cls : classes) {
        bool match = IS_INTRESOURCE(name)
                         ? cls->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                         : Lower(name) == Lower(cls->name.c_str());
        if (!match) {
            continue;
        }
        if (!cls->global && cls->info.hInstance == instance) {
            return cls;
        }
        // Only remembered, since a local class later in the list may still win.
        if (cls->global && !global) {
            global = cls;
        }
    }
    return localOnly ? nullptr : global;
}

// FindWindow for the API entry points, setting the last error on failure. The returned reference
// keeps the record alive even if a handler destroys the window meanwhile.
std::shared_ptr<Window> Need(HWND handle) {
    auto w = FindWindow(handle);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return w;
}

// A child's rect is relative to its parent's client area, so the origins add up along the chain. A
// top-level window at (100,100) with a sizing frame and caption has its client origin at
// (104,122); a borderless child at (10,10) in it has (114,132).
POINT ClientOriginOnScreen(const Window& w) {
    RECT insets = NonClientInsets(w.style, w.exStyle);
    POINT p{w.rect.left + insets.left, w.rect.top + insets.top};
    if (w.style & WS_CHILD) {
        if (auto parent = FindWindow(w.parent)) {
            POINT origin = ClientOriginOnScreen(*parent);
            p.x += origin.x;
            p.y += origin.y;
        }
    }
    return p;
}

// Climbs only through WS_CHILD windows, so an owner doesn't count as an ancestor, nor does a
// window count as its own. A null window gives false.
bool IsAncestor(HWND ancestor, HWND window) {
    for (auto w = FindWindow(window); w && (w->style & WS_CHILD); w = FindWindow(w->parent)) {
        if (w->parent == ancestor) {
            return true;
        }
    }
    return false;
}

void SendSizeAndMove(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    SendMessageA(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    // Looked up again because the WM_SIZE handler may have destroyed the window.
    auto w = FindWindow(hwnd);
    if (w) {
        RECT insets = NonClientInsets(w->style, w->exStyle);
        // WM_MOVE carries the corner of the client area, not of the frame; for a child it is
        // relative to the parent's client area.
        SendMessageA(hwnd, WM_MOVE, 0,
                     MAKELPARAM(w->rect.left + insets.left, w->rect.top + insets.top));
    }
}

void SendDestroyTree(HWND hwnd) {
    // The parent hears WM_DESTROY while its children still exist, so it can
    // read them back (the setup dialog does).
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    if (auto w = FindWindow(hwnd)) {
        // A copy, since a handler may destroy a sibling and change the list during the walk.
        std::vector<HWND> children = w->children;
        for (HWND child : children) {
            if (auto c = FindWindow(child)) {
                // Marked first, so a DestroyWindow call on this child from its own handler returns
                // at once instead of starting a second teardown.
                c->destroying = true;
                SendDestroyTree(child);
            }
        }
    }
}

// Second pass of destruction, run after WM_DESTROY has gone through the whole tree. Children go
// before their parent, and each window can still be found while it handles WM_NCDESTROY.
void FreeTree(HWND hwnd) {
    auto w = FindWindow(hwnd);
    if (!w) {
        return;
    }
    // Copied because each child's FreeTree removes that child from this very list.
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        FreeTree(child);
    }
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    // Cleared without messages, and only for the calling thread, as the three variables are
    // thread-local.
    if (focusWindow == hwnd) {
        focusWindow = nullptr;
    }
    if (captureWindow == hwnd) {
        captureWindow = nullptr;
    }
    if (activeWindow == hwnd) {
        activeWindow = nullptr;
    }
    if (auto parent = FindWindow(w->parent)) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    }
    // Taken only now: the message and the FindWindow calls above would deadlock under it. The
    // record itself lives until its last reference goes.
    std::lock_guard lock(tableMutex);
    windows.erase(reinterpret_cast<uintptr_t>(hwnd));
}

} // namespace

std::shared_ptr<Window> FindWindow(HWND handle) {
    std::lock_guard lock(tableMutex);
    auto it = windows.find(reinterpret_cast<uintptr_t>(handle));
    return it == windows.end() ? nullptr : it->second;
}

// A snapshot, so callers can send messages or destroy windows while walking it without holding the
// lock.
std::vector<std::shared_ptr<Window>> AllWindows() {
    std::lock_guard lock(tableMutex);
    std::vector<std::shared_ptr<Window>> out;
    out.reserve(windows.size());
    for (auto& [handle, w] : windows) {
        out.push_back(w);
    }
    return out;
}

// Thickness of the frame on each side, with the caption added on top. The frame styles exclude one
// another, the strongest first, while the edge styles add to it. A caption with a fixed frame
// gives 3, 21, 3, 3; WS_EX_CLIENTEDGE makes that 5, 23, 5, 5.
RECT NonClientInsets(DWORD style, DWORD exStyle) {
    int frame = 0;
    if (style & WS_THICKFRAME) {
        frame = kSizingFrame;
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        frame = kFixedFrame;
    } else if (style & WS_BORDER) {
        frame = 1;
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        frame += 2;
    }
    if (exStyle & WS_EX_STATICEDGE) {
        frame += 1;
    }
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain border has
    // no caption.
    int caption = (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
    return RECT{frame, frame + caption, frame, frame};
}

// A child shows only if each window up to its top-level one does. A child whose parent is gone
// counts as hidden.
bool WindowAndAncestorsVisible(const Window& window) {
    if (!(window.style & WS_VISIBLE)) {
        return false;
    }
    if (!(window.style & WS_CHILD)) {
        return true;
    }
    auto parent = FindWindow(window.parent);
    return parent && WindowAndAncestorsVisible(*parent);
}

// The one path by which windows come into being. The record is entered in the table and the
// parent's list before the first message, because the procedure must be able to find it; then come
// WM_NCCREATE, WM_CREATE, size and move, and the showing. A null result means that no window is
// left.
HWND CreateWindowInternal(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                          int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                          LPVOID param, size_t minExtra, std::unique_ptr<DialogState> dialog) {
    if (className == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    std::shared_ptr<WindowClass> cls;
    {
        // The lock covers the lookup alone, as FindWindow below takes it again.
        std::lock_guard lock(tableMutex);
        cls = LookUpClass(className, instance, false);
    }
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    auto parentWindow = parent ? FindWindow(parent) : nullptr;
    // The error tells a parent that no longer exists from one that was never given.
    if ((style & WS_CHILD) && !parentWindow) {
        SetLastError(parent ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    // A default x discards y as well, and a default width discards the height.
    if (x == CW_USEDEFAULT) {
        x = y = 0;
    }
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }

    auto w = std::make_shared<Window>();
    w->windowClass = cls;
    // Copied into the window, so subclassing one window leaves the class and its other windows
    // alone.
    w->proc = cls->info.lpfnWndProc;
    w->style = style & ~WS_VISIBLE; // shown after WM_CREATE, as CreateWindowEx does
    w->exStyle = exStyle;
    w->instance = instance;
    // Negative sizes give an empty rectangle, so right is never left of left here.
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    // Zeroed bytes, as many as the larger of the two requests: a class asking for 8 and a minExtra
    // of 30 give 30. A negative class value counts as 0.
    w->extra.assign(
        std::max<size_t>(static_cast<size_t>(std::max(cls->info.cbWndExtra, 0)), minExtra), 0);
    w->thread = std::this_thread::get_id();
    w->dialog = std::move(dialog);
    if (style & WS_CHILD) {
        w->parent = parent;
        // For a child the menu argument carries the control id, which GetDlgCtrlID reads back.
        w->id = reinterpret_cast<LONG_PTR>(menu);
    } else if (parentWindow) {
        // An owner is always a top-level window.
        HWND top = parent;
        // Given a button inside a dialog as parent, the climb ends at the dialog, which becomes
        // the owner.
        for (auto p = parentWindow; p && (p->style & WS_CHILD); p = FindWindow(p->parent)) {
            top = p->parent;
        }
        w->owner = top;
    }
    {
        std::lock_guard lock(tableMutex);
        nextHandle += 4;
        w->handle = reinterpret_cast<HWND>(nextHandle);
        windows[nextHandle] = w;
    }
    HWND hwnd = w->handle;
    if (w->parent) {
        // Appended, so the list keeps creation order and GW_CHILD gives the first child made.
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
    // The style as requested: handlers see WS_VISIBLE here though the window doesn't have it yet.
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // A refusal here ends the window with WM_NCDESTROY alone. WM_CREATE was not sent, so
    // WM_DESTROY isn't either.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        FreeTree(hwnd);
        return nullptr;
    }
    // From here on the full teardown applies, WM_DESTROY included.
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The handler may have destroyed its own window and still returned success.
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

// Adds a class under a name; an atom is not accepted as the name. Names clash only within the same
// kind, so a program may register its own local "Button" beside the global one.
extern "C" ATOM WINAPI RegisterClassA(const WNDCLASSA* wndClass) {
    if (wndClass == nullptr || wndClass->lpszClassName == nullptr ||
        wndClass->lpfnWndProc == nullptr || IS_INTRESOURCE(wndClass->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(tableMutex);
    bool global = (wndClass->style & CS_GLOBALCLASS) != 0;
    // For a local class the lookup skips global ones, so they can't block it.
    auto existing = LookUpClass(wndClass->lpszClassName, wndClass->hInstance, !global);
    if (existing && (existing->global == global)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = wndClass->lpszClassName;
    cls->atom = nextAtom++;
    cls->info = *wndClass;
    cls->info.lpszClassName = nullptr; // the caller's string need not outlive the call
    cls->info.lpszMenuName = nullptr;
    cls->global = global;
    classes.push_back(cls);
    return cls->atom;
}

extern "C" BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    if (className == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    std::lock_guard lock(tableMutex);
    auto cls = LookUpClass(className, instance, false);
    // Classes that run on the built-in procedures can't be removed; the error is the same as for
    // an unknown name.
    if (!cls || (cls->info.lpfnWndProc == ButtonWndProc || cls->info.lpfnWndProc == StaticWndProc ||
                 cls->info.lpfnWndProc == DialogWndProc)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    classes.erase(std::remove(classes.begin(), classes.end(), cls), classes.end());
    return TRUE; // live windows keep their class record
}

extern "C" BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wndClass) {
    if (className == nullptr || wndClass == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(tableMutex);
    auto cls = LookUpClass(className, instance, false);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wndClass = cls->info;
    // Points into the class record, not into the caller's memory, so it lasts only as long as that
    // record.
    wndClass->lpszClassName = cls->name.c_str();
    return TRUE;
}

extern "C" HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName,
                                       DWORD style, int x, int y, int width, int height,
                                       HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowInternal(exStyle, className, windowName, style, x, y, width, height, parent,
                                menu, instance, param, 0, nullptr);
}

// Tears down a window with everything it owns or contains. The destroying flag makes a repeated
// call from a handler return TRUE without doing anything, so each window goes through this once.
extern "C" BOOL WINAPI DestroyWindow(HWND hwnd) {
    auto w = Need(hwnd);
    if (!w) {
        return FALSE;
    }
    if (w->destroying) {
        return TRUE;
    }
    w->destroying = true;
    // Owned windows go first, as on Windows.
    for (auto& other : AllWindows()) {
        // The list is a snapshot; the flag skips windows that an earlier round already took down.
        if (other->owner == hwnd && !other->destroying) {
            DestroyWindow(other->handle);
        }
    }
    // Dropped silently: no WM_KILLFOCUS is sent to a window on its way out.
    if (focusWindow == hwnd || IsAncestor(hwnd, focusWindow)) {
        focusWindow = nullptr;
    }
    w->style &= ~WS_VISIBLE;
    // Two passes, so WM_DESTROY reaches the whole tree before any of it is freed.
    SendDestroyTree(hwnd);
    FreeTree(hwnd);
    return TRUE;
}

extern "C" BOOL WINAPI IsWindow(HWND hwnd) {
    return hwnd != nullptr && FindWindow(hwnd) != nullptr;
}

// A top-level window answers with its owner, which is null if it has none; that case sets no
// error.
extern "C" HWND WINAPI GetParent(HWND hwnd) {
    auto w = Need(hwnd);
    if (!w) {
        return nullptr;
    }
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

extern "C" BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
    return IsAncestor(parent, hwnd);
}

extern "C" HWND WINAPI GetWindow(HWND hwnd, UINT relation) {
    auto w = Need(hwnd);
    if (!w) {
        return nullptr;
    }
    if (relation == GW_CHILD) {
        return w->children.empty() ? nullptr : w->children.front();
    }
    if (relation == GW_OWNER) {
        return w->owner;
    }
    // A child's siblings come from its parent's list, those of a top-level window from the table.
    // Both are in creation order, so first means oldest.
    std::vector<HWND> siblings;
    if (auto parent = FindWindow(w->parent)) {
        siblings = parent->children;
    } else {
        for (auto& other : AllWindows()) {
            if (!(other->style & WS_CHILD)) {
                siblings.push_back(other->handle);
            }
        }
    }
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST:
        return siblings.empty() ? nullptr : siblings.back();
    case GW_HWNDNEXT:
        return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == siblings.end() || it == siblings.begin()) ? nullptr : *(it - 1);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

// Visits each child before that child's own children. The list is copied and each handle checked,
// since the callback may destroy windows.
extern "C" BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    auto w = Need(parent);
    if (!w || proc == nullptr) {
        return FALSE;
    }
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        if (!IsWindow(child)) {
            continue;
        }
        if (!proc(child, lParam)) {
            return TRUE;
        }
        EnumChildWindows(child, proc, lParam);
    }
    return TRUE;
}

extern "C" int WINAPI GetDlgCtrlID(HWND hwnd) {
    auto w = Need(hwnd);
    return (w && (w->style & WS_CHILD)) ? static_cast<int>(w->id) : 0;
}

extern "C" BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
    auto w = Need(hwnd);
    if (!w || rect == nullptr) {
        return FALSE;
    }
    *rect = w->rect;
    // The stored rect is relative to the parent's client area; adding that area's origin gives
    // screen coordinates.
    if (w->style & WS_CHILD) {
        if (auto parent = FindWindow(w->parent)) {
            POINT origin = ClientOriginOnScreen(*parent);
            OffsetRect(rect, origin.x, origin.y);
        }
    }
    return TRUE;
}

extern "C" BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
    auto w = Need(hwnd);
    if (!w || rect == nullptr) {
        return FALSE;
    }
    // A 640 by 480 window with a sizing frame and caption has 632 by 454 inside: 4 off each side,
    // 22 off the top and 4 off the bottom.
    RECT insets = NonClientInsets(w->style, w->exStyle);
    LONG width = w->rect.right - w->rect.left - insets.left - insets.right;
    LONG height = w->rect.bottom - w->rect.top - insets.top - insets.bottom;
    *rect = RECT{0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
    return TRUE;
}

// The reverse of GetClientRect, with the same insets: a client area of 632 by 454 becomes
// (-4,-22,636,458), which is 640 by 480. The menu argument is ignored.
extern "C" BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
    if (rect == nullptr) {
        return FALSE;
    }
    RECT insets = NonClientInsets(style, exStyle);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return TRUE;
}

extern "C" BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
    auto w = Need(hwnd);
    if (!w || point == nullptr) {
        return FALSE;
    }
    POINT origin = ClientOriginOnScreen(*w);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

extern "C" BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
    auto w = Need(hwnd);
    if (!w || point == nullptr) {
        return FALSE;
    }
    POINT origin = ClientOriginOnScreen(*w);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// Moves, sizes, shows or hides. Only a real change sends WM_SIZE or WM_MOVE, so a handler that
// asks for the same place again doesn't loop. The insert-after argument is ignored.
extern "C" BOOL WINAPI SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    auto w = Need(hwnd);
    if (!w) {
        return FALSE;
    }
    RECT r = w->rect;
    bool moved = false;
    bool sized = false;
    if (!(flags & SWP_NOMOVE) && (x != r.left || y != r.top)) {
        r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
        moved = true;
    }
    if (!(flags & SWP_NOSIZE) && (cx != r.right - r.left || cy != r.bottom - r.top)) {
        r.right = r.left + std::max(cx, 0);
        r.bottom = r.top + std::max(cy, 0);
        sized = true;
    }
    // Stored before any message, so handlers that read the rectangle get the new one.
    w->rect = r;
    if (sized) {
        RECT client;
        GetClientRect(hwnd, &client);
        SendMessageA(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    }
    if (moved) {
        RECT insets = NonClientInsets(w->style, w->exStyle);
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(r.left + insets.left, r.top + insets.top));
    }
    // Showing wins if both flags are given.
    if (flags & SWP_SHOWWINDOW) {
        ShowWindow(hwnd, SW_SHOWNA);
    } else if (flags & SWP_HIDEWINDOW) {
        ShowWindow(hwnd, SW_HIDE);
    }
    if ((moved || sized) && !(flags & SWP_NOREDRAW)) {
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return TRUE;
}

extern "C" BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Returns whether the window was visible before, not whether the call worked. If nothing changes,
// no message is sent.
extern "C" BOOL WINAPI ShowWindow(HWND hwnd, int command) {
    auto w = Need(hwnd);
    if (!w) {
        return FALSE;
    }
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    if (show != wasVisible) {
        // Sent before the style bit changes, so the handler still sees the old state.
        SendMessageA(hwnd, WM_SHOWWINDOW, show, 0);
        if (show) {
            w->style |= WS_VISIBLE;
            InvalidateRect(hwnd, nullptr, TRUE);
            // Only a top-level window becomes active, and not with the commands that show without
            // activating.
            if (!(w->style & WS_CHILD) && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) {
                activeWindow = hwnd;
            }
        } else {
            w->style &= ~WS_VISIBLE;
        }
    }
    return wasVisible;
}

// Unlike ShowWindow's return value this takes the ancestors into account: a child marked visible
// in a hidden dialog gives FALSE.
extern "C" BOOL WINAPI IsWindowVisible(HWND hwnd) {
    auto w = FindWindow(hwnd);
    return w && WindowAndAncestorsVisible(*w);
}

extern "C" BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    auto w = Need(hwnd);
    if (!w) {
        return FALSE;
    }
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // Nothing to do: enabling a window that isn't disabled compares false with false and returns
    // without messages.
    if (wasDisabled == !enable) {
        return wasDisabled;
    }
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // A disabled window can't keep the focus, nor can anything inside it. The style bit is set
        // by then, so the WM_KILLFOCUS handler finds the window disabled.
        if (focusWindow == hwnd || IsAncestor(hwnd, focusWindow)) {
            SetFocus(nullptr);
        }
    }
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
    return wasDisabled;
}

extern "C" BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    auto w = FindWindow(hwnd);
    return w && !(w->style & WS_DISABLED);
}

extern "C" BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Goes through the window procedure, so a control or a subclass can handle its text itself;
    // DefWindowProcA does the storing otherwise.
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

extern "C" int WINAPI GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
    if (text == nullptr || maxCount <= 0) {
        return 0;
    }
    // Ended first, so the caller has a valid string even if the window is gone or its procedure
    // ignores WM_GETTEXT.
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

// Negative indexes name fields of the window; the others are byte offsets into its extra bytes.
extern "C" LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
    auto w = Need(hwnd);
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
    // The sign is tested before the cast, which would turn a negative index into a huge one. With
    // 16 extra bytes and an 8-byte LONG_PTR, index 8 fits and 9 doesn't.
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR value;
    // Copied bytewise, since an offset need not be aligned.
    std::memcpy(&value, w->extra.data() + index, sizeof value);
    return value;
}

extern "C" LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    auto w = Need(hwnd);
    if (!w) {
        return 0;
    }
    // Read through the getter, so each case can return the previous value.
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
        // Stored as it is: no message is sent and nothing is redrawn.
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
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
}

extern "C" LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
    auto w = Need(hwnd);
    if (!w) {
        return 0;
    }
    if (index >= 0) {
        // Only a LONG has to fit, so in 16 extra bytes index 12 works here but not in the
        // pointer-sized form on 64-bit.
        if (static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG value;
        std::memcpy(&value, w->extra.data() + index, sizeof value);
        return value;
    }
    // Fields are cut to 32 bits, so on 64-bit a procedure or other pointer needs
    // GetWindowLongPtrA.
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

extern "C" LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
    auto w = Need(hwnd);
    if (!w) {
        return 0;
    }
    if (index >= 0) {
        if (static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG old;
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

extern "C" HWND WINAPI SetFocus(HWND hwnd) {
    if (hwnd != nullptr && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND previous = focusWindow;
    if (hwnd == previous) {
        return previous;
    }
    // Set before the messages, so GetFocus already gives the new window inside WM_KILLFOCUS.
    focusWindow = hwnd;
    if (previous && IsWindow(previous)) {
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    // The WM_KILLFOCUS handler may have moved the focus elsewhere; then this window isn't told
    // that it has it.
    if (hwnd && focusWindow == hwnd) {
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

extern "C" HWND WINAPI GetFocus(void) {
    return IsWindow(focusWindow) ? focusWindow : nullptr;
}

extern "C" HWND WINAPI SetCapture(HWND hwnd) {
    HWND previous = captureWindow;
    // A null or dead handle releases the capture instead of failing.
    captureWindow = IsWindow(hwnd) ? hwnd : nullptr;
    if (previous && previous != captureWindow && IsWindow(previous)) {
        SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(captureWindow));
    }
    return previous;
}

extern "C" BOOL WINAPI ReleaseCapture(void) {
    HWND previous = captureWindow;
    // Cleared before the message, so a handler that calls ReleaseCapture again finds nothing to
    // release.
    captureWindow = nullptr;
    if (previous && IsWindow(previous)) {
        SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

extern "C" HWND WINAPI GetCapture(void) {
    return IsWindow(captureWindow) ? captureWindow : nullptr;
}

extern "C" HWND WINAPI GetActiveWindow(void) {
    return IsWindow(activeWindow) ? activeWindow : nullptr;
}

extern "C" int WINAPI GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return kScreenWidth;
    case SM_CYSCREEN:
        return kScreenHeight;
    case SM_CYCAPTION:
        return kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return kFixedFrame;
    default:
        return 0;
    }
}

// Where a message ends up when a procedure doesn't handle it, and where the window text is kept. A
// dead handle gives 0.
extern "C" LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto w = FindWindow(hwnd);
    if (!w) {
        return 0;
    }
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // The caption given at creation becomes the text here, so a procedure that keeps
        // WM_NCCREATE to itself starts without one.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
            w->text = cs->lpszName;
        }
        return TRUE;
    }
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || lParam == 0) {
            return 0;
        }
        auto* out = reinterpret_cast<LPSTR>(lParam);
        // The count includes the terminator: for "Hello" and a buffer of 4, "Hel" is copied and 3
        // returned.
        size_t count = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(out, w->text.data(), count);
        out[count] = '\0';
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
        // A procedure that handles WM_CLOSE itself can therefore keep its window open.
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off because the system uses them itself. Closing goes
        // through WM_CLOSE, so the window can still refuse.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // An empty paint cycle, which on Windows marks the window as painted so that WM_PAINT
        // doesn't come again.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCPAINT:
        PaintNonClient(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // The class background brush, as documented: nothing erased without one.
        if (HBRUSH brush = w->windowClass->info.hbrBackground) {
            EraseClient(hwnd, reinterpret_cast<HDC>(wParam), brush);
            return 1;
        }
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return DefaultControlColor(msg, reinterpret_cast<HDC>(wParam));
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_SETCURSOR:
        // TRUE tells the sender that the cursor has been set; a class without one leaves it as it
        // was.
        if (w->windowClass->info.hCursor) {
            SetCursor(w->windowClass->info.hCursor);
            return TRUE;
        }
        return FALSE;
    default:
        return 0;
    }
}

extern "C" LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam,
                                          LPARAM lParam) {
    // Lets a subclass pass a message to the procedure that SetWindowLongPtrA returned; a null
    // procedure gives 0.
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
