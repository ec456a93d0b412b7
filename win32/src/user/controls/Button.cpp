// The BUTTON class: push buttons, default push buttons, check boxes, radio
// buttons and group boxes.
#include "user/controls/Controls.h"

namespace tempowin::user {

namespace {

// The kind is a number held in the low style bits, not a set of flags, so it is compared for
// equality and not tested bit by bit.
DWORD Kind(const Window& w) {
    return w.style & BS_TYPEMASK;
}

bool IsCheckKind(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
           kind == BS_3STATE || kind == BS_AUTO3STATE || kind == BS_AUTORADIOBUTTON;
}

// The control id goes in the low word, the notification code in the high word and the button's
// handle in lParam. A button without a parent tells nobody.
void Notify(HWND hwnd, const Window& w, WORD code) {
    if (HWND parent = w.parent) {
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w.id), code),
                     reinterpret_cast<LPARAM>(hwnd));
    }
}

// Auto radio buttons clear the others of their group: the run of siblings
// from the last WS_GROUP at or before this one to the next WS_GROUP.
void CheckRadioInGroup(HWND hwnd, const Window& w) {
    auto parent = FindWindow(w.parent);
    if (!parent) {
        return;
    }
    const auto& siblings = parent->children;
    size_t self = 0;
    while (self < siblings.size() && siblings[self] != hwnd) {
        ++self;
    }
    // Walks back to the start of the group. For siblings 0 to 3 with WS_GROUP on 0 and 3, a click
    // on 2 gives first = 0, and the loop below clears 0 and 1 and stops at 3.
    size_t first = self;
    while (first > 0) {
        auto s = FindWindow(siblings[first]);
        if (s && (s->style & WS_GROUP)) {
            break;
        }
        --first;
    }
    for (size_t i = first; i < siblings.size(); ++i) {
        auto s = FindWindow(siblings[i]);
        // The window at first may carry WS_GROUP itself, so only a later one ends the group.
        if (!s || (i > first && (s->style & WS_GROUP))) {
            break;
        }
        if (s->handle != hwnd && s->proc == ButtonWndProc && Kind(*s) == BS_AUTORADIOBUTTON) {
            SendMessageA(s->handle, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

// The check state changes before the parent is notified, so a handler for BN_CLICKED reads the new
// state. Kinds without "auto" only notify, and their check mark is left to the parent.
void Click(HWND hwnd, Window& w) {
    switch (Kind(w)) {
    case BS_AUTOCHECKBOX:
        SendMessageA(hwnd, BM_SETCHECK,
                     w.control.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        // Cycles unchecked 0, checked 1, indeterminate 2, then back to 0.
        SendMessageA(hwnd, BM_SETCHECK, (w.control.check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        CheckRadioInGroup(hwnd, w);
        break;
    default:
        break;
    }
    Notify(hwnd, w, BN_CLICKED);
}

} // namespace

LRESULT CALLBACK ButtonWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto w = FindWindow(hwnd);
    if (!w) {
        return 0;
    }
    DWORD kind = Kind(*w);
    bool group = kind == BS_GROUPBOX;
    if (LRESULT result = 0; AnswerFontMessage(hwnd, *w, msg, wParam, lParam, result)) {
        return result;
    }
    switch (msg) {
    case WM_GETDLGCODE:
        if (group) {
            return DLGC_STATIC;
        }
        if (kind == BS_DEFPUSHBUTTON) {
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        }
        if (kind == BS_PUSHBUTTON) {
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        }
        if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) {
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        }
        return DLGC_BUTTON;
    case WM_NCHITTEST:
        return group ? HTTRANSPARENT : HTCLIENT;
    case WM_LBUTTONDOWN:
        if (group) {
            return 0; // clicks go through a group box
        }
        w->control.pushed = true;
        SetFocus(hwnd);
        // With the capture, the button hears the release even when the mouse has left it.
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP: {
        // A release without a press, or after the focus was lost in between, does nothing.
        if (!w->control.pushed) {
            return 0;
        }
        w->control.pushed = false;
        if (GetCapture() == hwnd) {
            ReleaseCapture();
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        RECT client;
        GetClientRect(hwnd, &client);
        // The coordinates are signed, as a captured mouse can be left of or above the button:
        // 0xFFFF reads as -1 and fails the test below, so letting go outside cancels the click.
        POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom) {
            Click(hwnd, *w);
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && !group) {
            w->control.pushed = true;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && w->control.pushed) {
            w->control.pushed = false;
            InvalidateRect(hwnd, nullptr, FALSE);
            Click(hwnd, *w);
        }
        return 0;
    case WM_SETFOCUS:
        w->control.focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        w->control.focused = false;
        // Forgets a half-finished press, so a later Space or mouse release does not count as a
        // click.
        w->control.pushed = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case BM_CLICK:
        if (!group && IsWindowEnabled(hwnd)) {
            // Goes through the mouse messages so that focus, capture and notification happen as
            // for a real click. Position 0 is the client area's top left corner, which passes the
            // test on release unless that area is empty.
            SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
        }
        return 0;
    case WM_PAINT:
        PaintButton(hwnd, *w);
        return 0;
    case BM_GETCHECK:
        return IsCheckKind(kind) ? w->control.check : BST_UNCHECKED;
    case BM_SETCHECK: {
        if (!IsCheckKind(kind)) {
            return 0;
        }
        UINT check = static_cast<UINT>(wParam);
        bool threeState = kind == BS_3STATE || kind == BS_AUTO3STATE;
        // Values beyond the kind's range count as checked: 2 becomes 1 on a plain check box but
        // stays 2 on a three-state one.
        if (check > (threeState ? BST_INDETERMINATE : BST_CHECKED)) {
            check = BST_CHECKED;
        }
        if (w->control.check != check) {
            w->control.check = check;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case BM_GETSTATE:
        // The check value and the two flags share no bits: checked 1, pushed 4 and focus 8
        // together give 13.
        return static_cast<LRESULT>(w->control.check | (w->control.pushed ? BST_PUSHED : 0) |
                                    (w->control.focused ? BST_FOCUS : 0));
    case BM_SETSTATE:
        w->control.pushed = wParam != 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case BM_SETSTYLE:
        // Only the low 16 bits, which hold the button styles, are replaced; the WS_ bits above
        // them, such as WS_VISIBLE and WS_CHILD, stay.
        w->style = (w->style & ~static_cast<DWORD>(0xFFFF)) | (static_cast<DWORD>(wParam) & 0xFFFF);
        if (lParam) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace tempowin::user
