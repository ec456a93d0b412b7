// The default dialog procedure and the dialog's keyboard interface: Enter,
// Escape and Tab, the default button, and focus moving from control to control.
#include "user/DefWindowProc.h"
#include "user/Dialog.h"

#include <algorithm>

namespace tempowin::user {

namespace {

// Gives dialogs their default behaviour and their keyboard. The message loop offers each message
// to IsDialogMessageA, which turns Enter, Escape and Tab into commands or focus moves and
// dispatches the rest. Messages that reach the dialog's window go to DefDlgProcA, which asks the
// dialog's own procedure first and acts only on what it leaves unhandled. The default button is
// the id set by DM_SETDEFID or, without one, the first child that reports itself as default
// through WM_GETDLGCODE.
HWND DefaultButton(HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (SendMessageA(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
            return child;
        }
    }
    return nullptr;
}

// A missing control does not stop the command: Escape still yields IDCANCEL in a dialog without a
// Cancel button, with a null lParam.
void SendCommand(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (control && !IsWindowEnabled(control)) {
        return; // a disabled button cannot be pressed from the keyboard either
    }
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

} // namespace

// Null means either an unknown window or one that has no dialog state, so callers must check.
DialogState* StateOf(HWND hwnd) {
    auto w = FindWindow(hwnd);
    return w ? w->dialog.get() : nullptr;
}

std::vector<HWND> TabStops(HWND dialog) {
    std::vector<HWND> stops;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const auto style = static_cast<DWORD>(GetWindowLongPtrA(child, GWL_STYLE));
        // Reads the style bits of the child alone. IsWindowVisible would also require visible
        // parents and so find no stops while the dialog is still hidden.
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) {
            stops.push_back(child);
        }
    }
    return stops;
}

HWND FirstTabStop(HWND dialog) {
    const std::vector<HWND> stops = TabStops(dialog);
    return stops.empty() ? nullptr : stops.front();
}

LRESULT CALLBACK DialogWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcA(hwnd, msg, wParam, lParam);
}

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" LRESULT WINAPI DefDlgProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto window = FindWindow(hwnd);
    if (!window) {
        return 0;
    }
    // The procedure and its result live in the window's extra bytes, so a class that uses this
    // function needs at least DLGWINDOWEXTRA of them.
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(hwnd, DWLP_DLGPROC));
    // Cleared so that an old result is not returned for this message. A message sent to the dialog
    // from within the procedure passes here too and overwrites the slot, so the procedure should
    // set its result last.
    SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 0);
    INT_PTR handled = proc ? proc(hwnd, msg, wParam, lParam) : 0;
    // The procedure may have destroyed the dialog. Its extra bytes can then no longer be read, so
    // the plain result is returned.
    if (!IsWindow(hwnd)) {
        return handled;
    }
    if (handled) {
        // These few answer through the procedure's result, the rest through
        // DWLP_MSGRESULT.
        return msg == WM_INITDIALOG || IsControlColorMessage(msg)
                   ? handled
                   : GetWindowLongPtrA(hwnd, DWLP_MSGRESULT);
    }
    // May be null for a window without dialog state, which is why the cases below test it.
    DialogState* state = window->dialog.get();
    switch (msg) {
    case WM_INITDIALOG:
        return 0;
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        // A disabled Cancel button blocks closing, while a missing one does not. The command is
        // posted, so the procedure sees it after this message is finished.
        if (!cancel || IsWindowEnabled(cancel)) {
            PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(cancel));
        }
        return 0;
    }
    case WM_SETFONT:
        if (state) {
            // Only remembered for WM_GETFONT. The font deleted with the dialog is the separate
            // ownedFont.
            state->font = reinterpret_cast<HFONT>(wParam);
        }
        return 0;
    case WM_GETFONT:
        return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_ERASEBKGND: {
        // The dialog's face, in the brush its procedure gives for WM_CTLCOLORDLG.
        HDC dc = reinterpret_cast<HDC>(wParam);
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessageA(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
        EraseClient(hwnd, dc, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
        return 1;
    }
    case DM_GETDEFID: {
        // Id 0 counts as not set and falls through to the search for a default button.
        if (state && state->defaultId) {
            return MAKELONG(state->defaultId, DC_HASDEFID);
        }
        HWND button = DefaultButton(hwnd);
        return button ? MAKELONG(GetDlgCtrlID(button), DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
        if (state) {
            state->defaultId = static_cast<int>(wParam);
        }
        return TRUE;
    case WM_NEXTDLGCTL: {
        // With lParam nonzero, wParam is the window to focus. Otherwise wParam gives the
        // direction, nonzero meaning backwards.
        HWND next = lParam ? reinterpret_cast<HWND>(wParam)
                           : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        if (next) {
            SetFocus(next);
        }
        return 0;
    }
    case WM_SETFOCUS:
        // The dialog does not keep the focus if it has a control that can take it.
        if (HWND first = FirstTabStop(hwnd)) {
            SetFocus(first);
        }
        return 0;
    case WM_NCDESTROY:
        if (state && state->ownedFont) {
            DeleteObject(state->ownedFont);
            // Cleared after deletion so the font cannot be deleted twice.
            state->ownedFont = nullptr;
        }
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

extern "C" HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> stops = TabStops(dialog);
    if (stops.empty()) {
        return nullptr;
    }
    auto it = std::find(stops.begin(), stops.end(), control);
    // A control that is not a tab stop, or null, has no position to move from, so the move starts
    // at one end of the list.
    if (it == stops.end()) {
        return previous ? stops.back() : stops.front();
    }
    size_t i = static_cast<size_t>(it - stops.begin());
    size_t n = stops.size();
    // Wraps at both ends. With three stops, going back from 0 gives (0 + 3 - 1) % 3 = 2; n is
    // added first because the index is unsigned. A single stop yields itself.
    return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

// TRUE means the message has been dealt with, dispatched or swallowed, so the caller must not
// dispatch it again.
extern "C" BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg) {
    if (msg == nullptr || !IsWindow(dialog) ||
        (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) {
        return FALSE;
    }
    UINT m = msg->message;
    if (m == WM_KEYDOWN || m == WM_CHAR) {
        WPARAM key = msg->wParam;
        // These virtual key codes equal the character codes 13, 27 and 9, so one test serves both
        // WM_KEYDOWN and WM_CHAR.
        bool navigation = key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB;
        if (navigation) {
            LRESULT code =
                SendMessageA(msg->hwnd, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(msg));
            // The control the key is meant for can claim it, as an edit field may do with Enter;
            // the key is then dispatched normally below.
            bool wanted = (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) ||
                          (key == VK_TAB && (code & DLGC_WANTTAB));
            if (!wanted) {
                // Only the key press acts. A WM_CHAR with one of these codes, such as a "\r" from
                // TempoTypeText, is dropped without pressing anything.
                if (m == WM_KEYDOWN) {
                    if (key == VK_ESCAPE) {
                        SendCommand(dialog, IDCANCEL);
                    } else if (key == VK_TAB) {
                        const bool shift = GetKeyState(VK_SHIFT) < 0;
                        if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), shift)) {
                            SetFocus(next);
                        }
                    } else {
                        HWND focus = GetFocus();
                        LRESULT focusCode = (focus && IsChild(dialog, focus))
                                                ? SendMessageA(focus, WM_GETDLGCODE, 0, 0)
                                                : 0;
                        int id = IDOK;
                        // A focused push button takes Enter itself, ahead of the dialog's default.
                        // From other controls the default id applies, or IDOK if there is none.
                        if (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                            id = GetDlgCtrlID(focus);
                        } else {
                            LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
                            if (HIWORD(def) == DC_HASDEFID) {
                                id = LOWORD(def);
                            }
                        }
                        SendCommand(dialog, id);
                    }
                }
                return TRUE; // the matching WM_CHAR is swallowed too
            }
        }
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}
