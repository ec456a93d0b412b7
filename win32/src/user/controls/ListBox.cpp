// The LISTBOX class: a column of text items with one selected, chosen by
// click, drag, arrow keys, Page Up/Down, Home/End or the first letter, with a
// scroll bar (WS_VSCROLL) when the items do not fit. The same procedure runs
// the list that a drop-down combo box drops (kComboListClassName).
#include "user/controls/Controls.h"
#include "user/controls/ListControls.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tempowin::user {

namespace {

// Runs a list box, either as a control of its own or as the list dropped by a combo box. Messages
// reach ListObject::Handle through ObjectWindowProc, and the object holds the items, the selected
// index, the first row shown and the state of any drag. User input changes the selection through
// Choose, which notifies the parent, while LB_ messages use SetSelection and stay silent.
// Scrolling goes through SetTop, which keeps the position in range. The scroll bar is drawn and
// hit-tested here, inside the client area, and a non-null combo changes how mouse, capture and
// notifications behave.
constexpr int kWheelLines = 3;
constexpr UINT kScrollTimer = 1;
constexpr UINT kScrollRepeat = 50;
constexpr int kMinimumThumb = 8;

// Folds only ASCII A to Z, whatever the locale; other bytes compare as they are.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Compares up to the shorter length, then puts the shorter string first: "Ab" sorts before "abc",
// while "AB" and "ab" are equal. Insert relies on this ordering for its binary search.
bool LessNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return Lower(a[i]) < Lower(b[i]);
        }
    }
    return a.size() < b.size();
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != Lower(prefix[i])) {
            return false;
        }
    }
    return true;
}

// The text is the list's own copy. The data value belongs to the program: the list stores it,
// starting at 0, and never interprets it.
struct Item {
    std::string text;
    LPARAM data = 0;
};

// Keeps selected at -1 or at a valid index, so code that adds or removes items must adjust it.
// itemHeight must never be zero, because Visible and ItemAt divide by it; both places that set it
// refuse zero.
class ListObject {
public:
    ListObject(HWND w, HWND c) : hwnd(w), combo(c) {}

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    int Count() const { return int(items.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    RECT Client() const {
        RECT r;
        GetClientRect(hwnd, &r);
        return r;
    }
    // Counts whole rows only: 100 pixels at 13 per row give 7, although Paint also draws the part
    // of an eighth. The minimum of 1 keeps paging and scrolling meaningful in a very low window.
    int Visible() const {
        const RECT r = Client();
        return std::max<int>(1, (r.bottom - r.top) / itemHeight);
    }
    // Needs both the style and more items than fit, so the bar can come and go as items are added
    // or deleted, and ItemArea changes width with it.
    bool HasScrollBar() const {
        return (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_VSCROLL) && Count() > Visible();
    }
    RECT ItemArea() const {
        RECT r = Client();
        if (HasScrollBar()) {
            r.right = std::max<LONG>(r.left, r.right - kScrollBarWidth);
        }
        return r;
    }
    int MaxTop() const { return std::max(0, Count() - Visible()); }
    // Returns -1 above the client area, but may return an index past the last item. Callers must
    // check it with Valid or limit it.
    int ItemAt(int y) const {
        const int row = y < 0 ? -1 : y / itemHeight;
        return row < 0 ? -1 : top + row;
    }

    void Notify(WORD code) const;
    void MeasureFont();
    int Insert(int at, const char* text);
    void SetTop(int t);
    void ScrollIntoView(int i);
    // Selection by the person: announced when it changes.
    void Choose(int i);
    void SetSelection(int i);
    void Track(POINT p);
    void Paint(HDC dc);
    void PaintScrollBar(HDC dc, const RECT& bar) const;
    // The thumb's place in the scroll bar's track.
    RECT Thumb(const RECT& bar) const;
    bool ScrollBarClick(POINT p);

    HWND hwnd;
    HWND combo; // the combo box this list was dropped by, or null
    std::vector<Item> items;
    int selected = -1;
    int top = 0;
    int itemHeight = 13;
    HFONT font = nullptr;
    bool focused = false;
    bool tracking = false;   // the left button is down over the items
    bool thumbDrag = false;  // the scroll bar's thumb is being dragged
    int thumbGrab = 0;       // where on the thumb it was taken, in pixels
    int scrollDirection = 0; // -1 or 1 while an arrow of the bar is held
    // Set by kComboListTrack; from then on the selection follows the mouse even with no button
    // held.
    bool comboTracking = false;
};

void ListObject::Notify(WORD code) const {
    if (combo != nullptr) {
        return; // a dropped list reports through its own messages
    }
    if (!(GetWindowLongPtrA(hwnd, GWL_STYLE) & LBS_NOTIFY)) {
        return;
    }
    HWND parent = GetParent(hwnd);
    if (parent != nullptr) {
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
                     reinterpret_cast<LPARAM>(hwnd));
    }
}

// Measures on a screen DC, so it works outside painting. If the metrics cannot be read, the
// previous height stays.
void ListObject::MeasureFont() {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA tm{};
    if (GetTextMetricsA(dc, &tm) && tm.tmHeight > 0) {
        itemHeight = tm.tmHeight;
    }
    if (old) {
        SelectObject(dc, old);
    }
    ReleaseDC(nullptr, dc);
}

int ListObject::Insert(int at, const char* text) {
    Item item;
    item.text = text ? text : "";
    // A dropped list sorts as its combo box was asked to.
    const LONG_PTR style = GetWindowLongPtrA(combo ? combo : hwnd, GWL_STYLE);
    // Only a negative position sorts. LB_INSERTSTRING never passes one, so it places its item
    // exactly where asked even in a sorted list.
    if (at < 0 && (style & (combo ? CBS_SORT : LBS_SORT))) {
        auto it =
            std::upper_bound(items.begin(), items.end(), item, [](const Item& a, const Item& b) {
                return LessNoCase(a.text, b.text);
            });
        at = int(it - items.begin());
    } else if (at < 0 || at > Count()) {
        if (at > Count()) {
            return LB_ERR;
        }
        at = Count();
    }
    items.insert(items.begin() + at, std::move(item));
    // Keeps the same item selected: with item 2 selected, an insertion at 1 moves the selection to
    // 3.
    if (selected >= at) {
        ++selected;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return at;
}

void ListObject::SetTop(int t) {
    // Callers may pass any value, such as top minus a page; it ends up between 0 and MaxTop.
    t = std::clamp(t, 0, MaxTop());
    if (t != top) {
        top = t;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

void ListObject::ScrollIntoView(int i) {
    if (!Valid(i)) {
        return;
    }
    if (i < top) {
        SetTop(i);
    } else if (i >= top + Visible()) {
        // Scrolls just far enough to make i the last whole row: with 7 rows visible, item 10 gives
        // top = 4 and shows items 4 to 10.
        SetTop(i - Visible() + 1);
    }
}

// An invalid index clears the selection. The item is scrolled into view even if it was selected
// already, and no notification is sent; Choose adds that.
void ListObject::SetSelection(int i) {
    if (!Valid(i)) {
        i = -1;
    }
    if (i != selected) {
        selected = i;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    ScrollIntoView(i);
}

// Unlike SetSelection, ignores an invalid index rather than clearing the selection, so input that
// hits no item changes nothing.
void ListObject::Choose(int i) {
    if (!Valid(i)) {
        return;
    }
    const int before = selected;
    SetSelection(i);
    if (selected != before) {
        Notify(LBN_SELCHANGE);
    }
}

// Past the top or bottom edge it picks the item just outside the view, which scrolls the list by
// one row per mouse move: with 7 rows visible from item 0, it chooses item 7 and top becomes 1.
// Below the last item but inside the area, the last item is taken.
void ListObject::Track(POINT p) {
    const RECT area = ItemArea();
    if (p.y < area.top) {
        Choose(std::max(0, top - 1));
    } else if (p.y >= area.bottom) {
        Choose(std::min(Count() - 1, top + Visible()));
    } else {
        const int i = ItemAt(p.y);
        Choose(std::min(i, Count() - 1));
    }
}

// The length is the visible share of the track, and the offset is top's share of the space left
// over. With a 100-pixel track, 20 items and 5 visible, the thumb is 25 long; at top = 3 of at
// most 15 its offset is 75 * 3 / 15 = 15. The 64-bit products avoid overflow, and the two max
// calls avoid dividing by zero.
RECT ListObject::Thumb(const RECT& bar) const {
    const LONG track = bar.bottom - bar.top - 2 * kScrollBarWidth;
    const int total = std::max(1, Count());
    LONG length = std::max<LONG>(kMinimumThumb, LONG(int64_t(track) * Visible() / total));
    // In a very short bar the minimum length could exceed the track, so the track limits it.
    length = std::min(length, track);
    const int range = std::max(1, MaxTop());
    const LONG offset = LONG(int64_t(track - length) * top / range);
    const LONG y = bar.top + kScrollBarWidth + offset;
    return RECT{bar.left, y, bar.right, y + length};
}

void ListObject::PaintScrollBar(HDC dc, const RECT& bar) const {
    FillRect(dc, &bar, GetSysColorBrush(COLOR_3DLIGHT));
    RECT up{bar.left, bar.top, bar.right, bar.top + kScrollBarWidth};
    RECT down{bar.left, bar.bottom - kScrollBarWidth, bar.right, bar.bottom};
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    for (RECT* button : {&up, &down}) {
        RECT r = *button;
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
        const bool held =
            (button == &up && scrollDirection < 0) || (button == &down && scrollDirection > 0);
        DrawEdge(dc, &r, held ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        const LONG cx = (r.left + r.right) / 2;
        const LONG cy = (r.top + r.bottom) / 2;
        for (int row = 0; row < 4; ++row) {
            // Each arrow is four rows, 1, 3, 5 and 7 pixels wide, counted from the tip: downwards
            // for the up button, upwards for the down button.
            const LONG y = button == &up ? cy - 2 + row : cy + 1 - row;
            for (LONG x = cx - row; x <= cx + row; ++x) {
                SetPixel(dc, x, y, ink);
            }
        }
    }
    RECT thumb = Thumb(bar);
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
}

void ListObject::Paint(HDC dc) {
    const RECT client = Client();
    HBRUSH background = ControlColor(hwnd, dc, WM_CTLCOLORLISTBOX);
    // Must be read before the loop, which changes the DC's text colour for each row.
    const COLORREF text = GetTextColor(dc);
    FillRect(dc, &client, background);
    const RECT area = ItemArea();
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    for (int i = top; i < Count(); ++i) {
        const LONG y = area.top + LONG(i - top) * itemHeight;
        if (y >= area.bottom) {
            break;
        }
        RECT row{area.left, y, area.right, y + itemHeight};
        const bool isSelected = i == selected;
        if (isSelected) {
            FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        SetTextColor(dc, !enabled     ? GetSysColor(COLOR_GRAYTEXT)
                         : isSelected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                      : text);
        RECT label{row.left + 2, row.top, row.right - 1, row.bottom};
        DrawTextA(dc, items[size_t(i)].text.c_str(), int(items[size_t(i)].text.size()), &label,
                  DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (isSelected && focused && combo == nullptr) {
            DrawFocusRect(dc, &row);
        }
    }
    if (old) {
        SelectObject(dc, old);
    }
    if (HasScrollBar()) {
        PaintScrollBar(dc, RECT{area.right, client.top, client.right, client.bottom});
    }
}

// Returns true when the bar has taken the click, and the caller must then not treat it as a click
// on an item. An arrow scrolls by one row, the track by a page, and the thumb starts a drag.
bool ListObject::ScrollBarClick(POINT p) {
    if (!HasScrollBar()) {
        return false;
    }
    const RECT client = Client();
    const RECT bar{client.right - kScrollBarWidth, client.top, client.right, client.bottom};
    if (!PtInRect(&bar, p)) {
        return false;
    }
    const RECT thumb = Thumb(bar);
    if (p.y < bar.top + kScrollBarWidth || p.y >= bar.bottom - kScrollBarWidth) {
        scrollDirection = p.y < bar.top + kScrollBarWidth ? -1 : 1;
        SetTop(top + scrollDirection);
        // The first repeat waits 8 * 50 = 400 ms, so a short click moves one row only. WM_TIMER
        // then sets the same timer to 50 ms.
        SetTimer(hwnd, kScrollTimer, kScrollRepeat * 8, nullptr);
    } else if (p.y < thumb.top) {
        SetTop(top - Visible());
    } else if (p.y >= thumb.bottom) {
        SetTop(top + Visible());
    } else {
        thumbDrag = true;
        // Remembering the point of grip keeps the thumb from jumping so that its top meets the
        // pointer.
        thumbGrab = p.y - thumb.top;
    }
    // With the capture, moves and the button's release arrive even when the pointer leaves the
    // window.
    SetCapture(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

LRESULT ListObject::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The casts keep the sign: with the mouse captured, a point above or left of the client area
    // is negative, and 0xFFFF must read as -1.
    const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_SETFONT:
        font = reinterpret_cast<HFONT>(wParam);
        MeasureFont();
        if (lParam) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font);
    case WM_SETFOCUS:
        focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        focused = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(LBN_KILLFOCUS);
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
    case WM_LBUTTONDBLCLK: {
        if (combo != nullptr) {
            const RECT client = Client();
            // A click outside the dropped list dismisses it; the combo box is told with index -1.
            if (!PtInRect(&client, p)) {
                SendMessageA(combo, kComboListCancelled, WPARAM(-1), 0);
                return 0;
            }
            if (ScrollBarClick(p)) {
                return 0;
            }
            tracking = true;
            Track(p);
            return 0;
        }
        SetFocus(hwnd);
        if (ScrollBarClick(p)) {
            return 0;
        }
        const int i = ItemAt(p.y);
        // A press below the last item does nothing, whereas a drag that is already under way would
        // pick the last item.
        if (!Valid(i)) {
            return 0;
        }
        Choose(i);
        // The item is chosen first, so any LBN_SELCHANGE comes before LBN_DBLCLK. No drag starts.
        if (msg == WM_LBUTTONDBLCLK) {
            Notify(LBN_DBLCLK);
            return 0;
        }
        tracking = true;
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (thumbDrag) {
            const RECT client = Client();
            const RECT bar{client.right - kScrollBarWidth, client.top, client.right, client.bottom};
            const RECT thumb = Thumb(bar);
            // The distance the thumb can travel, that is the track less the thumb's own length.
            // When it is zero there is nothing to drag, and the division below is skipped.
            const LONG track =
                bar.bottom - bar.top - 2 * kScrollBarWidth - (thumb.bottom - thumb.top);
            if (track > 0) {
                const LONG offset = p.y - thumbGrab - (bar.top + kScrollBarWidth);
                // The reverse of Thumb, rounded to the nearest row: with 75 pixels of travel and
                // MaxTop 15, an offset of 17 gives (255 + 37) / 75 = 3. Offsets beyond either end
                // are limited by SetTop.
                SetTop(int((int64_t(offset) * MaxTop() + track / 2) / track));
            }
            return 0;
        }
        if (tracking || (comboTracking && (wParam & MK_LBUTTON) == 0)) {
            const RECT client = Client();
            // A dropped list ignores moves outside its client area, so the selection stays where
            // it was.
            if (combo == nullptr || PtInRect(&client, p)) {
                Track(p);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        // Ends a scroll bar action before the item logic below, so releasing the bar over a
        // dropped list neither chooses an item nor closes it. A dropped list also keeps its
        // capture here.
        if (thumbDrag || scrollDirection != 0) {
            thumbDrag = false;
            scrollDirection = 0;
            KillTimer(hwnd, kScrollTimer);
            if (combo == nullptr && GetCapture() == hwnd) {
                ReleaseCapture();
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        if (combo != nullptr) {
            const RECT client = Client();
            if (tracking || PtInRect(&client, p)) {
                tracking = false;
                // Only a release over the list with a valid selection chooses; after a drag that
                // ends outside, the list stays open.
                if (PtInRect(&client, p) && Valid(selected)) {
                    SendMessageA(combo, kComboListChosen, WPARAM(selected), 0);
                }
            }
            return 0;
        }
        if (tracking) {
            tracking = false;
            if (GetCapture() == hwnd) {
                ReleaseCapture();
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        // A dropped list that loses the capture while still visible is cancelled. The drag state
        // and timer are then reset for both kinds of list.
        if (combo != nullptr && IsWindowVisible(hwnd)) {
            SendMessageA(combo, kComboListCancelled, WPARAM(-1), 0);
        }
        tracking = false;
        thumbDrag = false;
        scrollDirection = 0;
        KillTimer(hwnd, kScrollTimer);
        return 0;
    case WM_TIMER:
        if (wParam == kScrollTimer && scrollDirection != 0) {
            SetTop(top + scrollDirection);
            SetTimer(hwnd, kScrollTimer, kScrollRepeat, nullptr);
        }
        return 0;
    case WM_MOUSEWHEEL: {
        // One notch away from the user is +1 and moves three rows up; a delta of -240 is two
        // notches and moves six rows down.
        const int notches = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
        SetTop(top - notches * kWheelLines);
        return 0;
    }
    case WM_KEYDOWN: {
        int i = selected;
        switch (wParam) {
        case VK_UP:
            i = selected < 0 ? 0 : selected - 1;
            break;
        case VK_DOWN:
            i = selected + 1;
            break;
        case VK_PRIOR:
            // A page is one row less than the view, so one row stays in sight as context: with 7
            // visible, item 10 goes to item 4.
            i = std::max(0, (selected < 0 ? 0 : selected) - (Visible() - 1));
            break;
        case VK_NEXT:
            i = std::min(Count() - 1, std::max(selected, 0) + (Visible() - 1));
            break;
        case VK_HOME:
            i = 0;
            break;
        case VK_END:
            i = Count() - 1;
            break;
        default:
            return 0;
        }
        Choose(std::clamp(i, 0, Count() - 1));
        return 0;
    }
    case WM_CHAR: {
        const char c = static_cast<char>(wParam);
        if (static_cast<unsigned char>(c) < 0x20 || Count() == 0) {
            return 0;
        }
        const std::string prefix(1, c);
        // Starts after the selection and wraps round, ending at the selected item: with item 2 of
        // 5 selected, the order is 3, 4, 0, 1, 2. Typing the same letter again therefore steps
        // through its matches.
        for (int k = 1; k <= Count(); ++k) {
            const int i = (std::max(selected, -1) + k) % Count();
            if (StartsWithNoCase(items[size_t(i)].text, prefix)) {
                Choose(i);
                break;
            }
        }
        return 0;
    }
    case kComboListTrack:
        comboTracking = true;
        // A nonzero wParam starts a drag at once, as if the button had been pressed in the list.
        tracking = wParam != 0;
        return 0;
    case LB_ADDSTRING:
        return Insert(-1, reinterpret_cast<const char*>(lParam));
    case LB_INSERTSTRING:
        // A negative position becomes the end here, so Insert does not take it as a request to
        // sort.
        return Insert(static_cast<int>(wParam) < 0 ? Count() : static_cast<int>(wParam),
                      reinterpret_cast<const char*>(lParam));
    case LB_DELETESTRING: {
        const int i = static_cast<int>(wParam);
        if (!Valid(i)) {
            return LB_ERR;
        }
        items.erase(items.begin() + i);
        if (selected == i) {
            selected = -1;
        } else if (selected > i) {
            --selected;
        }
        // Fewer items can leave top too large: with 10 items, 7 visible and top = 3, a deletion
        // lowers MaxTop to 2.
        top = std::clamp(top, 0, MaxTop());
        InvalidateRect(hwnd, nullptr, TRUE);
        return Count();
    }
    case LB_RESETCONTENT:
        items.clear();
        selected = -1;
        top = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETCOUNT:
        return Count();
    case LB_GETTEXT: {
        const int i = static_cast<int>(wParam);
        if (!Valid(i) || lParam == 0) {
            return LB_ERR;
        }
        const std::string& t = items[size_t(i)].text;
        // Copies the terminating null too, so the caller's buffer needs one byte more than
        // LB_GETTEXTLEN reports.
        std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
        return LRESULT(t.size());
    }
    case LB_GETTEXTLEN: {
        const int i = static_cast<int>(wParam);
        return Valid(i) ? LRESULT(items[size_t(i)].text.size()) : LB_ERR;
    }
    case LB_SETCURSEL: {
        const int i = static_cast<int>(wParam);
        // An index of -1 clears the selection and, like any other invalid index, returns LB_ERR.
        SetSelection(i);
        return Valid(i) ? i : LB_ERR;
    }
    case LB_GETCURSEL:
        return selected;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
        if (lParam == 0 || Count() == 0) {
            return LB_ERR;
        }
        const std::string wanted = reinterpret_cast<const char*>(lParam);
        const int start = static_cast<int>(wParam);
        for (int k = 1; k <= Count(); ++k) {
            // The search begins after wParam and wraps round to include that item last. A start of
            // -1, or one out of range, begins at item 0.
            const int i = ((start < -1 || start >= Count() ? -1 : start) + k) % Count();
            const std::string& t = items[size_t(i)].text;
            // Equal length together with a matching prefix means the whole text matches, still
            // ignoring case.
            const bool match = msg == LB_FINDSTRINGEXACT
                                   ? t.size() == wanted.size() && StartsWithNoCase(t, wanted)
                                   : StartsWithNoCase(t, wanted);
            if (match) {
                if (msg == LB_SELECTSTRING) {
                    SetSelection(i);
                }
                return i;
            }
        }
        return LB_ERR;
    }
    case LB_GETITEMDATA: {
        const int i = static_cast<int>(wParam);
        return Valid(i) ? items[size_t(i)].data : LB_ERR;
    }
    case LB_SETITEMDATA: {
        const int i = static_cast<int>(wParam);
        if (!Valid(i)) {
            return LB_ERR;
        }
        items[size_t(i)].data = lParam;
        return 0;
    }
    case LB_GETTOPINDEX:
        return top;
    case LB_SETTOPINDEX:
        if (!Valid(static_cast<int>(wParam))) {
            return LB_ERR;
        }
        SetTop(static_cast<int>(wParam));
        return 0;
    case LB_GETITEMHEIGHT:
        return itemHeight;
    case LB_SETITEMHEIGHT:
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) {
            return LB_ERR;
        }
        itemHeight = LOWORD(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETITEMRECT: {
        const int i = static_cast<int>(wParam);
        if (!Valid(i) || lParam == 0) {
            return LB_ERR;
        }
        const RECT area = ItemArea();
        // Items scrolled out of view get a rectangle outside the client area: item 3 with top = 5
        // and 13-pixel rows starts at -26.
        const LONG y = area.top + LONG(i - top) * itemHeight;
        *reinterpret_cast<RECT*>(lParam) = RECT{area.left, y, area.right, y + itemHeight};
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

LRESULT CALLBACK ListBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ObjectWindowProc<ListObject>(hwnd, msg, wParam, lParam, [hwnd](const CREATESTRUCTA*) {
        return new ListObject(hwnd, nullptr);
    });
}

// A dropped list is made by its combo box, which passes itself.
LRESULT CALLBACK ComboListWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ObjectWindowProc<ListObject>(hwnd, msg, wParam, lParam, [hwnd](const CREATESTRUCTA* cs) {
        // The combo box arrives as the creation parameter. Without creation data the list has a
        // null combo and behaves as a standalone one.
        return new ListObject(hwnd, cs ? static_cast<HWND>(cs->lpCreateParams) : nullptr);
    });
}

} // namespace tempowin::user
