// How the custom controls look: a sunken white field with its text, a pair
// of raised arrow buttons (framed in red brackets on an animation key), and a
// sunken patch of colour.
#include "hostsdk/ControlObjects.h"

namespace hostsdk {

namespace {

const COLORREF kKeyBracketColor = RGB(255, 0, 0);

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A small solid triangle pointing up or down, centred in r.
void Arrow(HDC dc, const RECT& r, bool up, COLORREF color) {
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    const int half = (r.right - r.left) / 2 - 2 < 3 ? (r.right - r.left) / 2 - 2 : 3;
    for (int row = 0; row <= half; ++row) {
        const int y = up ? cy - half / 2 + row : cy + half / 2 - row;
        RECT line{cx - row, y, cx + row + 1, y + 1};
        FillSolid(dc, line, color);
    }
}

// [ and ] down both sides of r.
void KeyBrackets(HDC dc, const RECT& r) {
    const LONG tick = 2;
    const RECT parts[] = {
        {r.left, r.top, r.left + 1, r.bottom},             // left upright
        {r.left, r.top, r.left + tick, r.top + 1},         // its top
        {r.left, r.bottom - 1, r.left + tick, r.bottom},   // its foot
        {r.right - 1, r.top, r.right, r.bottom},           // right upright
        {r.right - tick, r.top, r.right, r.top + 1},       // its top
        {r.right - tick, r.bottom - 1, r.right, r.bottom}, // its foot
    };
    for (const RECT& p : parts) {
        FillSolid(dc, p, kKeyBracketColor);
    }
}

} // namespace

void PaintSpinner(HDC dc, const RECT& client, bool keyBrackets, bool pressedUp, bool pressedDown) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    RECT inner = client;
    if (keyBrackets) {
        InflateRect(&inner, -1, 0);
    }
    const LONG middle = (inner.top + inner.bottom) / 2;
    RECT up{inner.left, inner.top, inner.right, middle};
    RECT down{inner.left, middle, inner.right, inner.bottom};
    DrawEdge(dc, &up, pressedUp ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT);
    DrawEdge(dc, &down, pressedDown ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT);
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    Arrow(dc, up, true, ink);
    Arrow(dc, down, false, ink);
    if (keyBrackets) {
        KeyBrackets(dc, client);
    }
}

RECT EditTextArea(const RECT& client) {
    RECT r = client;
    InflateRect(&r, -3, -2); // the sunken edge, and a pixel of air beside the text
    return r;
}

// The text, and when focused the selection in the highlight colours and the
// caret: a steady line the height of the font.
void PaintEdit(HDC dc, const RECT& client, HFONT font, const std::string& text, bool enabled,
               const EditView& view) {
    RECT r = client;
    FillRect(dc, &r, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_3DFACE));
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    r = EditTextArea(client);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    if (font != nullptr) {
        SelectObject(dc, font);
    }
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    const LONG top = (r.top + r.bottom - tm.tmHeight) / 2;
    const LONG x = r.left - view.scroll;
    const auto width = [&](size_t count) {
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), int(count), &size);
        return size.cx;
    };
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    TextOutA(dc, x, top, text.c_str(), int(text.size()));
    if (view.focused && view.selectionEnd > view.selectionStart) {
        const LONG from = x + width(view.selectionStart);
        const LONG to = x + width(view.selectionEnd);
        const RECT band{from, top, to, top + tm.tmHeight};
        FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOutA(dc, from, top, text.c_str() + view.selectionStart,
                 int(view.selectionEnd - view.selectionStart));
    }
    if (view.focused) {
        const LONG at = x + width(view.caret);
        const RECT caret{at, top, at + 1, top + tm.tmHeight};
        FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    RestoreDC(dc, saved);
}

void PaintSwatch(HDC dc, const RECT& client, PackedRGB color, bool focused) {
    RECT r = client;
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    // A PackedRGB is laid out as a COLORREF: red in the low byte.
    FillSolid(dc, r, COLORREF(color & 0x00FFFFFF));
    if (focused) {
        InflateRect(&r, -2, -2);
        DrawFocusRect(dc, &r);
    }
}

} // namespace hostsdk
