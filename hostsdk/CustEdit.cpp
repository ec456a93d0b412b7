// The custom edit: a one-line text field that confirms on Enter, or when the
// user leaves it after typing; linked to a spinner it edits the spinner's value.
#include "hostsdk/ControlObjects.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace hostsdk {

namespace {

// Longer texts are not typed into a one-line field.
constexpr size_t kMaxTypedLength = 32767;

// Only blanks and tabs count as space, here for numbers and in Handle for the word a double click
// selects; a line break does not.
bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// A whole number or a decimal one, spaces around it allowed; false for
// anything else, infinities and NaN included.
bool ParseNumber(const std::string& text, double* out) {
    const char* begin = text.c_str();
    while (IsSpace(*begin)) {
        ++begin;
    }
    char* end = nullptr;
    // strtod also takes exponents and words such as "inf", and turns "1e999" into infinity, so the
    // result still needs the finite check below.
    const double v = std::strtod(begin, &end);
    // Nothing was converted: the text is empty, blank or starts with something that is no number.
    if (end == begin) {
        return false;
    }
    while (IsSpace(*end)) {
        ++end;
    }
    // Anything left after the number spoils it: "12 " passes, "12 px" stops at the p and fails.
    if (*end != '\0' || !std::isfinite(v)) {
        return false;
    }
    *out = v;
    return true;
}

} // namespace

// With a window the text travels as WM_SETTEXT, so Handle also resets the caret, the scroll and
// the modified flag; before there is one, only the content is stored. Null counts as empty.
void CustEditObject::SetText(const char* text) {
    if (Window() != nullptr) {
        SetWindowTextA(Window(), text != nullptr ? text : "");
    } else {
        content = text != nullptr ? text : "";
    }
}

void CustEditObject::GetText(char* text, int size) {
    if (text == nullptr || size <= 0) {
        return;
    }
    // One byte is held back for the terminator: "12345" into a size of 4 gives "123".
    const size_t count = content.size() < size_t(size) ? content.size() : size_t(size) - 1;
    std::memcpy(text, content.data(), count);
    text[count] = '\0';
}

// The flag goes down first, so a focus change caused by the messages below does not confirm a
// second time. The spinner is used only when both sides name each other. It limits and rounds the
// number and writes its own text back, so "3.7" becomes "4" in a whole-number field, and the
// parent is told last, when value and text agree.
void CustEditObject::Confirm() {
    modified = false;
    SpinnerObject* spinner = SpinnerOf(linkedSpinner);
    if (spinner != nullptr && spinner->State().edit == Window()) {
        double v = 0.0;
        if (ParseNumber(content, &v)) {
            spinner->UserSetValue(v);
        } else {
            SetText(spinner->Text().c_str()); // what cannot be read goes back
        }
    }
    Notify(WM_CUSTEDIT_ENTER, 0, reinterpret_cast<LPARAM>(Window()));
}

// Width in pixels of the first `count` characters, measured on the screen's device context in the
// field's own font. A count past the end means the whole text. The previous font must be selected
// back before the context is released.
int CustEditObject::TextWidth(size_t count) const {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32A(dc, content.c_str(), int(std::min(count, content.size())), &size);
    if (old != nullptr) {
        SelectObject(dc, old);
    }
    ReleaseDC(nullptr, dc);
    return size.cx;
}

// Finds the gap between characters nearest to a client x by measuring every prefix of the text.
// With gaps at 10 and 18, x = 13 gives the first; x = 14 is a tie, which the strict comparison
// leaves with the earlier gap.
size_t CustEditObject::OffsetAt(int x) const {
    RECT client;
    GetClientRect(Window(), &client);
    const int from = EditTextArea(client).left - scroll;
    size_t best = 0;
    int bestDistance = INT_MAX;
    for (size_t i = 0; i <= content.size(); ++i) {
        const int distance = std::abs(from + TextWidth(i) - x);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Scrolls just far enough to bring the caret into the text area. The usable width is a pixel short
// of the area, so a caret at its far end still falls inside. With a width of 100 and the caret at
// 130, a scroll of 0 becomes 30.
void CustEditObject::KeepCaretVisible() {
    RECT client;
    GetClientRect(Window(), &client);
    const RECT area = EditTextArea(client);
    const int width = std::max<int>(1, area.right - area.left - 1);
    const int at = TextWidth(caret);
    if (at - scroll > width) {
        scroll = at - width;
    } else if (at < scroll) {
        scroll = at;
    }
    // Stops the scroll where the text ends, so deleting characters pulls the rest back into view:
    // a text 120 wide in a width of 100 scrolls by 20 at most, a shorter one not at all.
    scroll = std::max(0, std::min(scroll, std::max(0, TextWidth(content.size()) - width)));
}

void CustEditObject::Changed() {
    KeepCaretVisible();
    InvalidateRect(Window(), nullptr, FALSE);
}

// The single way typing changes the content. Without a selection it inserts at the caret; with an
// empty text it deletes the selection.
void CustEditObject::ReplaceSelection(const std::string& text) {
    const size_t from = SelectionStart();
    // Room is counted as if the selection were already gone: a full field with 5 characters
    // selected takes 5 new ones. The inner minimum keeps the unsigned subtraction from wrapping
    // when the program has set a text above the limit.
    const size_t room =
        kMaxTypedLength - std::min(kMaxTypedLength, content.size() - (SelectionEnd() - from));
    const std::string typed = text.substr(0, room);
    content.replace(from, SelectionEnd() - from, typed);
    caret = anchor = from + typed.size();
    modified = true;
    Changed();
}

// The selection is whatever lies between anchor and caret, so leaving the anchor alone extends it.
// Positions past the end are cut, which lets callers pass caret + 1 unchecked.
void CustEditObject::MoveCaret(size_t to, bool extend) {
    caret = std::min(to, content.size());
    if (!extend) {
        anchor = caret;
    }
    Changed();
}

void CustEditObject::SelectAll() {
    anchor = 0;
    caret = content.size();
    Changed();
}

LRESULT CustEditObject::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = Window();
    // The cast keeps the sign: while the mouse is captured the pointer can be left of the window,
    // and 65531 must read as -5.
    const int x = static_cast<short>(LOWORD(lParam));
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // A window's name may be a resource number instead of a pointer, and that must not be read
        // as text.
        if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
            content = cs->lpszName;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_SETTEXT:
        content = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
        // Text from the program is not the user's typing, so leaving the field afterwards confirms
        // nothing.
        modified = false;
        scroll = 0;
        // A field the program fills while it is being edited offers the new
        // text for typing over, as it does on entering the field; otherwise
        // typing goes on at its end.
        caret = content.size();
        anchor = focused ? 0 : caret;
        Changed();
        return TRUE;
    case WM_GETTEXT: {
        // wParam counts the terminator, so 0 leaves no room even for that and would wrap in the
        // subtraction below. "abc" with wParam 3 copies "ab" and returns 2.
        if (wParam == 0 || lParam == 0) {
            return 0;
        }
        auto* out = reinterpret_cast<LPSTR>(lParam);
        const size_t count = content.size() < wParam ? content.size() : size_t(wParam) - 1;
        std::memcpy(out, content.data(), count);
        out[count] = '\0';
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(content.size());
    // All keys are claimed only when the key asked about is Enter, so Tab and Escape stay with the
    // dialog.
    case WM_GETDLGCODE:
        // Enter confirms the field rather than pressing the default button.
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL |
               (wParam == VK_RETURN ? DLGC_WANTALLKEYS : 0);
    case WM_CHAR: {
        const auto c = static_cast<unsigned char>(wParam);
        if (c == VK_BACK) {
            // Backspace without a selection first selects the character before the caret, then
            // shares the deletion below; at the start of the text it does nothing.
            if (!HasSelection() && caret > 0) {
                anchor = caret - 1;
            }
            if (HasSelection()) {
                ReplaceSelection("");
            }
        } else if (c == 0x01) { // Ctrl+A
            SelectAll();
        } else if (c >= 0x20 && c != 0x7F) {
            ReplaceSelection(std::string(1, char(c)));
        }
        return 0;
    }
    case WM_KEYDOWN: {
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (wParam) {
        case VK_RETURN:
            Confirm();
            break;
        case VK_DELETE:
            // Delete works the same way with the character after the caret.
            if (!HasSelection() && caret < content.size()) {
                anchor = caret + 1;
            }
            if (HasSelection()) {
                ReplaceSelection("");
            }
            break;
        case VK_LEFT:
            // A plain arrow key with text selected drops the selection at its near edge instead of
            // moving one character.
            if (HasSelection() && !shift) {
                MoveCaret(SelectionStart(), false);
            } else {
                MoveCaret(caret > 0 ? caret - 1 : 0, shift);
            }
            break;
        case VK_RIGHT:
            if (HasSelection() && !shift) {
                MoveCaret(SelectionEnd(), false);
            } else {
                MoveCaret(caret + 1, shift);
            }
            break;
        case VK_HOME:
            MoveCaret(0, shift);
            break;
        case VK_END:
            MoveCaret(content.size(), shift);
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_LBUTTONDOWN: {
        // SetFocus delivers WM_SETFOCUS before it returns, and that selects everything. It has to
        // come before MoveCaret, or the click's caret position would be lost.
        SetFocus(hwnd);
        // A click puts the caret where it points; Shift+click selects up to there.
        MoveCaret(OffsetAt(x), (wParam & MK_SHIFT) != 0);
        selecting = true;
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (selecting) {
            MoveCaret(OffsetAt(x), true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (selecting) {
            // Cleared before the release, which itself sends WM_CAPTURECHANGED.
            selecting = false;
            if (GetCapture() == hwnd) {
                ReleaseCapture();
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        selecting = false;
        return 0;
    case WM_LBUTTONDBLCLK: {
        // The word under the pointer: a run of characters without spaces.
        SetFocus(hwnd);
        // In "ab cd" a double click at offset 4 widens to 3 and 5, selecting "cd". The anchor is
        // set first because MoveCaret then extends from it.
        size_t from = OffsetAt(x);
        size_t to = from;
        while (from > 0 && !IsSpace(content[from - 1])) {
            --from;
        }
        while (to < content.size() && !IsSpace(content[to])) {
            ++to;
        }
        anchor = from;
        MoveCaret(to, true);
        return 0;
    }
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
        return TRUE;
    case WM_SETFOCUS:
        focused = true;
        SelectAll(); // as a field entered from the keyboard: typing replaces it
        return 0;
    // The view returns to the start of the text and the focus flag falls before Confirm runs,
    // since Confirm may set the text again and that handling depends on the flag.
    case WM_KILLFOCUS:
        focused = false;
        selecting = false;
        anchor = caret = 0;
        scroll = 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        if (modified) {
            Confirm();
        }
        return 0;
    case kEditSelectAll:
        SelectAll();
        return 0;
    case WM_SETFONT:
        font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam) != 0) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font);
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_PAINT:
        return PaintClient(hwnd, [&](HDC dc, const RECT& client) {
            const EditView view{focused, SelectionStart(), SelectionEnd(), caret, scroll};
            PaintEdit(dc, client, font, content, IsWindowEnabled(hwnd) != FALSE, view);
        });
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK CustEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ControlWindowProc<CustEditObject>(hwnd, msg, wParam, lParam);
}

} // namespace hostsdk
