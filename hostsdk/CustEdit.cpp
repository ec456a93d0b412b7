// The custom edit: a one-line text field that confirms on Enter, or when the
// user leaves it after typing; linked to a spinner it edits the spinner's value.
#include "hostsdk/ControlObjects.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace hostsdk {

namespace {

// Longer texts are not typed into a one-line field.
constexpr size_t kMaxTypedLength = 32767;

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
    const double v = std::strtod(begin, &end);
    if (end == begin) {
        return false;
    }
    while (IsSpace(*end)) {
        ++end;
    }
    if (*end != '\0' || !std::isfinite(v)) {
        return false;
    }
    *out = v;
    return true;
}

} // namespace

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
    const size_t count = content.size() < size_t(size) ? content.size() : size_t(size) - 1;
    std::memcpy(text, content.data(), count);
    text[count] = '\0';
}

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

LRESULT CustEditObject::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = Window();
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
            content = cs->lpszName;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_SETTEXT:
        content = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
        modified = false;
        selectAll = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case WM_GETTEXT: {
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
    case WM_GETDLGCODE:
        // Enter confirms the field rather than pressing the default button.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | (wParam == VK_RETURN ? DLGC_WANTALLKEYS : 0);
    case WM_CHAR: {
        const auto c = static_cast<unsigned char>(wParam);
        if (c == VK_BACK) {
            if (selectAll) {
                content.clear();
            } else if (!content.empty()) {
                content.pop_back();
            }
        } else if (c >= 0x20 && c != 0x7F) {
            if (selectAll) {
                content.clear();
            }
            if (content.size() < kMaxTypedLength) {
                content.push_back(static_cast<char>(c));
            }
        } else {
            return 0;
        }
        selectAll = false;
        modified = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            Confirm();
        }
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_SETFOCUS:
        selectAll = true; // as a field entered from the keyboard: typing replaces it
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        selectAll = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        if (modified) {
            Confirm();
        }
        return 0;
    case kEditSelectAll:
        selectAll = true;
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
            PaintEdit(dc, client, font, content, IsWindowEnabled(hwnd) != FALSE);
        });
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK CustEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ControlWindowProc<CustEditObject>(hwnd, msg, wParam, lParam);
}

} // namespace hostsdk
