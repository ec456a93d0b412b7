// The family of windows: parents and owners, children, siblings, control ids.
#include "user/Window.h"

#include <algorithm>

namespace tempowin::user {

// Climbs from window through its parents and stops at the first one without WS_CHILD, so owners do
// not count. A window is not its own ancestor.
bool IsAncestor(HWND ancestor, HWND window) {
    for (auto w = FindWindow(window); w && (w->style & WS_CHILD); w = FindWindow(w->parent)) {
        if (w->parent == ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" HWND WINAPI GetParent(HWND hwnd) {
    auto w = NeedWindow(hwnd);
    if (!w) {
        return nullptr;
    }
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

extern "C" BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
    return IsAncestor(parent, hwnd);
}

extern "C" HWND WINAPI GetWindow(HWND hwnd, UINT relation) {
    auto w = NeedWindow(hwnd);
    if (!w) {
        return nullptr;
    }
    if (relation == GW_CHILD) {
        return w->children.empty() ? nullptr : w->children.front();
    }
    if (relation == GW_OWNER) {
        return w->owner;
    }
    // Top-level windows have no parent to list them, so their siblings are all the windows without
    // WS_CHILD, in creation order.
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
    // With siblings A, B and C, the next after B is C and the one before it is A; past either end
    // the answer is null.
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

extern "C" BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    auto w = NeedWindow(parent);
    if (!w || proc == nullptr) {
        return FALSE;
    }
    // A copy, because the callback may create or destroy children of this window.
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        // An earlier callback may have destroyed this child after the copy was made.
        if (!IsWindow(child)) {
            continue;
        }
        if (!proc(child, lParam)) {
            return TRUE;
        }
        // Goes depth first: a child's descendants are visited before its next sibling.
        EnumChildWindows(child, proc, lParam);
    }
    return TRUE;
}

extern "C" int WINAPI GetDlgCtrlID(HWND hwnd) {
    auto w = NeedWindow(hwnd);
    // The id has meaning for child windows only; a top-level window answers 0, as does a handle
    // that names no window.
    return (w && (w->style & WS_CHILD)) ? static_cast<int>(w->id) : 0;
}
