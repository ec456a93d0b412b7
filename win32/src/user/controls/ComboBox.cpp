// The COMBOBOX class as a drop-down list (CBS_DROPDOWNLIST): a field showing
// the chosen item and a button; a click, F4 or Alt+Down drops the list in a
// pop-up window below it, where a click or Enter chooses and a click
// elsewhere or Escape takes the list back. Up, Down, Home, End and the first
// letter change the choice without dropping it.
#include "user/controls/Controls.h"
#include "user/controls/ListControls.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tempowin::user {

namespace {

constexpr int kFieldPadding = 6; // the sunken edge and a pixel of air, above and below

// One combo box's state. The items and the current choice live in the list window, which exists
// even while hidden; this object turns CB_ messages into LB_ ones, paints the field, and decides
// when the parent is notified.
class ComboObject {
public:
    explicit ComboObject(HWND w) : hwnd(w) {}

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    // Without a list the answer is CB_ERR, which is -1 like LB_ERR, so callers need only test for
    // a negative result.
    LRESULT ToList(UINT msg, WPARAM wParam, LPARAM lParam) const {
        return IsWindow(list) ? SendMessageA(list, msg, wParam, lParam) : CB_ERR;
    }
    int Selected() const { return int(ToList(LB_GETCURSEL, 0, 0)); }
    int Count() const { return std::max(0, int(ToList(LB_GETCOUNT, 0, 0))); }
    std::string TextOf(int i) const;
    void Notify(WORD code) const;
    void FitField();
    void Drop(bool track);
    // Closes the list; with choose, the item it shows becomes the choice.
    void CloseUp(bool choose, int item);
    // A choice made without dropping the list.
    void Step(int item);
    void Paint(HDC dc);

    HWND hwnd;
    // Made in WM_CREATE and destroyed in WM_NCDESTROY; null before and after.
    HWND list = nullptr;
    int droppedHeight = 100; // the template's height: field and list together
    int itemHeight = 13;
    HFONT font = nullptr;
    // Makes Drop and CloseUp harmless to repeat: each returns at once when there is nothing to
    // change.
    bool dropped = false;
    bool focused = false;
    int before = -1; // the choice when the list dropped
};

std::string ComboObject::TextOf(int i) const {
    const int length = int(ToList(LB_GETTEXTLEN, WPARAM(i), 0));
    if (length < 0) {
        return "";
    }
    // One more character than the text, for the terminator that LB_GETTEXT writes, and trimmed off
    // afterwards: "abc" needs 4 and ends as 3.
    std::string text(size_t(length) + 1, '\0');
    ToList(LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return text;
}

void ComboObject::Notify(WORD code) const {
    if (HWND parent = GetParent(hwnd)) {
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
                     reinterpret_cast<LPARAM>(hwnd));
    }
}

// The window is as high as its field; the rest of the template's height is
// the dropped list's.
void ComboObject::FitField() {
    // At least 1, even when the list gives an error, because Drop divides by it.
    itemHeight = std::max(1, int(ToList(LB_GETITEMHEIGHT, 0, 0)));
    RECT r;
    GetWindowRect(hwnd, &r);
    const int field = itemHeight + kFieldPadding;
    // Resizes only when the height differs. Items 13 high make a field of 19.
    if (r.bottom - r.top != field) {
        SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, field,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void ComboObject::Drop(bool track) {
    if (dropped || !IsWindow(list)) {
        return;
    }
    // Sent before the choice and the count are read, so a parent that fills the list in its
    // handler gets it sized for the new items.
    Notify(CBN_DROPDOWN);
    before = Selected();
    RECT field;
    GetWindowRect(hwnd, &field);
    // As many rows as there are items, limited to what the template's height leaves below the
    // field. With height 100, field 19 and items of 13, 81 / 13 allows 6 rows; 4 items take 4, and
    // an empty list still shows 1.
    const int rows = std::max(1, std::min(Count(), (droppedHeight - (field.bottom - field.top)) /
                                                       std::max(1, itemHeight)));
    const int height = rows * itemHeight + 2; // and its one-pixel border
    // The list is a pop-up, so it is placed in screen coordinates, right below the field and
    // equally wide.
    SetWindowPos(list, nullptr, field.left, field.bottom, field.right - field.left, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (before >= 0) {
        ToList(LB_SETCURSEL, WPARAM(before), 0);
    }
    dropped = true;
    ShowWindow(list, SW_SHOWNA);
    // With the capture, the list also hears clicks outside itself, which is how a click elsewhere
    // can close it.
    SetCapture(list);
    // The flag is 1 only when a mouse press on the field dropped the list; the keyboard and
    // CB_SHOWDROPDOWN pass 0.
    SendMessageA(list, kComboListTrack, track ? 1 : 0, 0);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void ComboObject::CloseUp(bool choose, int item) {
    if (!dropped) {
        return;
    }
    // Cleared first, so that a second CloseUp caused by the calls below returns at once.
    dropped = false;
    if (GetCapture() == list) {
        ReleaseCapture();
    }
    ShowWindow(list, SW_HIDE);
    if (choose && item >= 0) {
        ToList(LB_SETCURSEL, WPARAM(item), 0);
    } else {
        // Undoes any movement made in the open list. If nothing was chosen before the drop, before
        // is -1, which clears the selection.
        ToList(LB_SETCURSEL, WPARAM(before), 0);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    if (choose && item != before) {
        Notify(CBN_SELCHANGE);
    }
    // Sent once the list is hidden and its selection settled, so the parent reads the final
    // choice. A change comes first, then the accept or cancel, then the close.
    Notify(choose ? CBN_SELENDOK : CBN_SELENDCANCEL);
    Notify(CBN_CLOSEUP);
}

void ComboObject::Step(int item) {
    // Also protects the clamp below, which needs an upper bound that is not under 0.
    if (Count() == 0) {
        return;
    }
    // At the last of 5 items, Down asks for 5, is held at 4, and so changes and notifies nothing.
    item = std::clamp(item, 0, Count() - 1);
    if (item != Selected()) {
        ToList(LB_SETCURSEL, WPARAM(item), 0);
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(CBN_SELCHANGE);
        Notify(CBN_SELENDOK);
    }
}

void ComboObject::Paint(HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    HBRUSH background = ControlColor(hwnd, dc, WM_CTLCOLOREDIT);
    // Read right after ControlColor, since whoever answers the colour message may have set the
    // text colour in dc.
    const COLORREF text = GetTextColor(dc);
    RECT r = client;
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    // BF_ADJUST shrinks r to the inside of the edge, and everything below is laid out in what is
    // left.
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &r, enabled ? background : GetSysColorBrush(COLOR_3DFACE));
    RECT button{std::max(r.left, r.right - kScrollBarWidth), r.top, r.right, r.bottom};
    FillRect(dc, &button, GetSysColorBrush(COLOR_3DFACE));
    RECT edge = button;
    DrawEdge(dc, &edge, dropped ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const COLORREF ink = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    // The arrow moves one pixel right and down while the list is open, to match the sunken button.
    const LONG cx = (button.left + button.right) / 2 + (dropped ? 1 : 0);
    const LONG cy = (button.top + button.bottom) / 2 + (dropped ? 1 : 0);
    // Draws a triangle pointing down, in rows 7, 5, 3 and 1 pixels wide.
    for (int row = 0; row < 4; ++row) {
        for (LONG x = cx - 3 + row; x <= cx + 3 - row; ++x) {
            SetPixel(dc, x, cy - 2 + row, ink);
        }
    }
    RECT field{r.left, r.top, button.left, r.bottom};
    const int selected = Selected();
    // The highlight shows only while the list is closed; the text colour below follows the same
    // condition and must stay in step with it.
    if (focused && !dropped) {
        RECT mark = field;
        InflateRect(&mark, -1, -1);
        FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
        DrawFocusRect(dc, &mark);
    }
    if (selected >= 0) {
        const std::string label = TextOf(selected);
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, !enabled                ? GetSysColor(COLOR_GRAYTEXT)
                         : (focused && !dropped) ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                 : text);
        RECT t{field.left + 2, field.top, field.right - 1, field.bottom};
        DrawTextA(dc, label.c_str(), int(label.size()), &t,
                  DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (old) {
            SelectObject(dc, old);
        }
    }
}

LRESULT ComboObject::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // Kept before FitField shrinks the window to its field, because Drop needs the full height
        // later.
        if (cs != nullptr && cs->cy > 0) {
            droppedHeight = cs->cy;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // The combo box is passed as the creation parameter as well as the parent. When it is a
        // child window, CreateWindowInternal makes its top-level window the list's owner, so the
        // list cannot find the combo box through GetParent.
        list = CreateWindowExA(0, kComboListClassName, "", WS_POPUP | WS_BORDER | WS_VSCROLL, 0, 0,
                               cs ? cs->cx : 100, droppedHeight, hwnd, nullptr,
                               cs ? cs->hInstance : nullptr, hwnd);
        if (list == nullptr) {
            // Makes the creation of the combo box fail too.
            return -1;
        }
        // Must come after the list exists, as the item height is asked from it.
        FitField();
        return 0;
    }
    case WM_NCDESTROY:
        // When the top-level window is destroyed, the list it owns goes first and is already gone
        // here. When only the combo box is destroyed, nothing else takes the list down.
        if (IsWindow(list)) {
            DestroyWindow(list);
        }
        list = nullptr;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        // While the list is open, Enter and Escape belong to it; otherwise the dialog would take
        // them for its default and cancel buttons.
        if (dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            code |= DLGC_WANTMESSAGE;
        }
        return code;
    }
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_SETFONT:
        font = reinterpret_cast<HFONT>(wParam);
        // The list gets the font first, because FitField then asks it for the item height.
        ToList(WM_SETFONT, wParam, 0);
        FitField();
        if (lParam) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font);
    case WM_SETFOCUS:
        focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        focused = false;
        // Losing the focus counts as a cancel, and its notifications reach the parent before
        // CBN_KILLFOCUS.
        CloseUp(false, -1);
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        Paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    // Handled like a single press, so the second of two quick clicks still closes what the first
    // one opened.
    case WM_LBUTTONDBLCLK:
        SetFocus(hwnd);
        if (dropped) {
            CloseUp(false, -1);
        } else {
            Drop(true);
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const bool alt = msg == WM_SYSKEYDOWN;
        if (wParam == VK_F4 || (alt && (wParam == VK_DOWN || wParam == VK_UP))) {
            if (dropped) {
                // Closing with F4 or Alt and an arrow accepts the item selected in the list,
                // unlike Escape or a click on the field.
                CloseUp(true, Selected());
            } else {
                Drop(false);
            }
            return 0;
        }
        if (dropped) {
            if (wParam == VK_RETURN) {
                CloseUp(true, Selected());
            } else if (wParam == VK_ESCAPE) {
                CloseUp(false, -1);
            } else {
                // Other keys move the selection inside the open list. The parent hears of no
                // change until the list closes.
                ToList(WM_KEYDOWN, wParam, lParam);
            }
            return 0;
        }
        const int s = Selected();
        switch (wParam) {
        case VK_UP:
        case VK_LEFT:
            // With nothing chosen s is -1: Up goes to item 0 instead of -2, and Down reaches 0 by
            // adding one.
            Step(s < 0 ? 0 : s - 1);
            break;
        case VK_DOWN:
        case VK_RIGHT:
            Step(s + 1);
            break;
        case VK_HOME:
            Step(0);
            break;
        case VK_END:
            Step(Count() - 1);
            break;
        default:
            // Unused Alt combinations go on to the default procedure, so that system shortcuts
            // keep working.
            return alt ? DefWindowProcA(hwnd, msg, wParam, lParam) : 0;
        }
        return 0;
    }
    case WM_CHAR: {
        if (dropped) {
            ToList(WM_CHAR, wParam, lParam);
            return 0;
        }
        const int s = Selected();
        // The hidden list does the search by letter itself; comparing the selection before and
        // after shows whether the parent has to be told.
        ToList(WM_CHAR, wParam, lParam);
        const int now = Selected();
        if (now != s) {
            InvalidateRect(hwnd, nullptr, FALSE);
            Notify(CBN_SELCHANGE);
            Notify(CBN_SELENDOK);
        }
        return 0;
    }
    case kComboListChosen:
        CloseUp(true, static_cast<int>(wParam));
        return 0;
    case kComboListCancelled:
        CloseUp(false, -1);
        return 0;
    case WM_GETTEXT: {
        if (wParam == 0 || lParam == 0) {
            return 0;
        }
        const std::string t = Selected() >= 0 ? TextOf(Selected()) : "";
        // wParam counts the terminator: a buffer of 4 gets "Hel" from "Hello", and the result is
        // 3.
        const size_t n = std::min(t.size(), size_t(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), t.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return Selected() >= 0 ? LRESULT(TextOf(Selected()).size()) : 0;
    case CB_ADDSTRING:
        return ToList(LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING:
        return ToList(LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        const LRESULT r = ToList(LB_DELETESTRING, wParam, lParam);
        // The deleted item may be the one shown in the field.
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case CB_RESETCONTENT:
        ToList(LB_RESETCONTENT, 0, 0);
        InvalidateRect(hwnd, nullptr, FALSE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return ToList(LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL:
        return ToList(LB_GETCURSEL, 0, 0);
    // A choice made by the program redraws the field but sends no CBN_SELCHANGE; only choices by
    // the user notify.
    case CB_SETCURSEL: {
        const LRESULT r = ToList(LB_SETCURSEL, wParam, 0);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case CB_GETLBTEXT:
        return ToList(LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return ToList(LB_GETTEXTLEN, wParam, 0);
    case CB_FINDSTRING:
        return ToList(LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
        return ToList(LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
        const LRESULT r = ToList(LB_SELECTSTRING, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case CB_GETITEMDATA:
        return ToList(LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA:
        return ToList(LB_SETITEMDATA, wParam, lParam);
    case CB_SHOWDROPDOWN:
        if (wParam) {
            Drop(false);
        } else {
            // Closing it from the program cancels, so the choice from before the drop comes back.
            CloseUp(false, -1);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return dropped ? TRUE : FALSE;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

// The lambda builds the ComboObject for this window; messages then reach it through its Handle
// method.
LRESULT CALLBACK ComboBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ObjectWindowProc<ComboObject>(
        hwnd, msg, wParam, lParam, [hwnd](const CREATESTRUCTA*) { return new ComboObject(hwnd); });
}

} // namespace tempowin::user
