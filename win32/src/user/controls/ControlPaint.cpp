// How BUTTON and STATIC look: the classic 3-D push buttons, check boxes,
// radio buttons, etched group boxes, text labels and pictures.
#include "user/controls/Controls.h"
#include "user/DefWindowProc.h"
#include "user/ResourceBitmap.h"
#include "user/SysColor.h"

#include <cstring>
#include <string>

namespace tempowin::user {

namespace {

// Draws BUTTON and STATIC controls in answer to WM_PAINT. PaintButton and PaintStatic each pass
// PaintControl a lambda; PaintControl opens the paint, selects the control's font and hands over
// the client rectangle and enabled state. The lambda calls ControlColor first, because that call
// yields the background brush and also leaves in the DC the text colour that most label drawing
// then reads back with GetTextColor. The style's type bits then choose the drawing routine.
// Nothing here changes the window record, so checked, pushed and focused states are only read.
constexpr int kCheckBoxSize = 13;
constexpr int kCheckTextGap = 4;

// The tick of a checked box, 7 x 7, most significant bit leftmost.
constexpr BYTE kTick[7] = {0x01, 0x03, 0x47, 0x6E, 0x7C, 0x38, 0x10};

// A radio button's 12 x 12 circle: '1' the upper-left outer ring, '2' the
// lower-right outer ring, '3' and '4' the inner rings, '5' the face.
constexpr const char* kRadio[12] = {
    "....1111....", "..11333311..", ".1334444442.", ".1355555542.", "13555555554.", "13555555554.",
    "13555555554.", "13555555554.", ".1355555542.", ".1444444442.", "..22444422..", "....2222....",
};

// Selects a font for the length of a scope and puts the previous one back at its end. With a null
// font nothing is selected, old_ stays null and the destructor leaves the DC alone.
struct FontScope {
    FontScope(HDC dc, HFONT font) : dc_(dc), old_(font ? SelectObject(dc, font) : nullptr) {}
    ~FontScope() {
        if (old_) {
            SelectObject(dc_, old_);
        }
    }
    // A copy would restore the old font a second time, at the end of its own scope.
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Text in the system's colours; disabled text is embossed, as classic
// controls draw it.
void DrawLabel(HDC dc, const std::string& text, RECT r, UINT format, bool enabled, COLORREF color) {
    // Transparent mode keeps the second DrawTextA below from painting a text background over the
    // highlight copy.
    SetBkMode(dc, TRANSPARENT);
    // The highlight copy goes down first, one pixel right and below, and the grey text covers it
    // in the normal place. The caller's colour is ignored for a disabled control.
    if (!enabled) {
        RECT shadow = r;
        OffsetRect(&shadow, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawTextA(dc, text.c_str(), int(text.size()), &shadow, format);
        color = GetSysColor(COLOR_GRAYTEXT);
    }
    SetTextColor(dc, color);
    DrawTextA(dc, text.c_str(), int(text.size()), &r, format);
}

void PaintPushButton(HDC dc, const Window& w, RECT rc, bool enabled) {
    const bool isDefault = (w.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    FillRect(dc, &rc, GetSysColorBrush(COLOR_3DFACE));
    RECT r = rc;
    // The dark frame uses up the outermost pixel, so the edge drawn next must move inwards: a 75 x
    // 23 button leaves 73 x 21 for it. A pushed button gets this frame even when it is not the
    // default.
    if (isDefault || w.control.pushed) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (w.control.pushed) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
    } else {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    // The label is centred in the full rectangle, not in the shrunken r, so it stays put when the
    // default frame comes or goes. Only pushing shifts it, by one pixel each way.
    RECT text = rc;
    if (w.control.pushed) {
        OffsetRect(&text, 1, 1);
    }
    DrawLabel(dc, w.text, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled,
              GetSysColor(COLOR_BTNTEXT));
    if (w.control.focused) {
        RECT focus = rc;
        InflateRect(&focus, -4, -4);
        DrawFocusRect(dc, &focus);
    }
}

// Draws just the box or circle, with its tick or dot, centred vertically at the left edge, or at
// the right edge with BS_LEFTTEXT. The caller must have filled the background already, since the
// circle's corners are left untouched.
void PaintMark(HDC dc, const Window& w, const RECT& rc, bool radio, bool enabled) {
    const int size = radio ? 12 : kCheckBoxSize;
    const bool leftText = (w.style & BS_LEFTTEXT) != 0;
    const LONG left = leftText ? rc.right - size : rc.left;
    // In a client area 20 pixels high, a 13-pixel box starts at (20 - 13) / 2 = 3.
    const LONG top = rc.top + (rc.bottom - rc.top - size) / 2;
    const UINT check = w.control.check;
    const COLORREF ink =
        GetSysColor(enabled && check != BST_INDETERMINATE ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    if (radio) {
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                // Stays -1 for the '.' cells, which lie outside the circle and keep the
                // background. A flag value is needed because a system colour index may be 0.
                int color = -1;
                switch (kRadio[y][x]) {
                case '1':
                    color = COLOR_3DSHADOW;
                    break;
                case '2':
                    color = COLOR_3DHILIGHT;
                    break;
                case '3':
                    color = COLOR_3DDKSHADOW;
                    break;
                case '4':
                    color = COLOR_3DLIGHT;
                    break;
                case '5':
                    color = (enabled && !w.control.pushed) ? COLOR_WINDOW : COLOR_3DFACE;
                    break;
                default:
                    break;
                }
                if (color >= 0) {
                    SetPixel(dc, left + x, top + y, GetSysColor(color));
                }
            }
        }
        if (check == BST_CHECKED) {
            // A 4 x 4 square in the middle of the 12 x 12 circle, with 4 pixels on each side.
            // FillRect leaves out the right and bottom edges, so the corner pixels are at offsets
            // 4 and 7.
            RECT dot{left + 4, top + 4, left + 8, top + 8};
            HBRUSH brush = CreateSolidBrush(ink);
            FillRect(dc, &dot, brush);
            DeleteObject(brush);
            // Round the dot's corners off.
            const COLORREF face = GetSysColor(enabled ? COLOR_WINDOW : COLOR_3DFACE);
            SetPixel(dc, left + 4, top + 4, face);
            SetPixel(dc, left + 7, top + 4, face);
            SetPixel(dc, left + 4, top + 7, face);
            SetPixel(dc, left + 7, top + 7, face);
        }
        return;
    }
    RECT box{left, top, left + size, top + size};
    // BF_ADJUST shrinks box to the inside of the sunken edge, two pixels per side. The 13-pixel
    // box becomes 9, which holds the 7-pixel tick with a margin of one. Without it the fill would
    // wipe out the edge.
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &box,
             GetSysColorBrush(enabled && !w.control.pushed && check != BST_INDETERMINATE
                                  ? COLOR_WINDOW
                                  : COLOR_3DFACE));
    // An indeterminate box gets the same tick as a checked one, but in grey ink on a grey face.
    if (check != BST_UNCHECKED) {
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 7; ++x) {
                // Seven columns use bits 6 to 0, so the mask starts at 0x40 for x = 0 and reaches
                // 0x01 at x = 6.
                if (kTick[y] & (0x40 >> x)) {
                    SetPixel(dc, box.left + 1 + x, box.top + 1 + y, ink);
                }
            }
        }
    }
}

void PaintCheckOrRadio(HDC dc, const Window& w, const RECT& rc, HBRUSH background, bool radio,
                       bool enabled) {
    FillRect(dc, &rc, background);
    PaintMark(dc, w, rc, radio, enabled);
    const bool leftText = (w.style & BS_LEFTTEXT) != 0;
    // The room kept for the mark and its gap: 17 pixels for a check box, 16 for a radio button. It
    // is taken from the left, or from the right with BS_LEFTTEXT.
    const int mark = (radio ? 12 : kCheckBoxSize) + kCheckTextGap;
    RECT text{rc.left + (leftText ? 0 : mark), rc.top, rc.right - (leftText ? mark : 0), rc.bottom};
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    DrawLabel(dc, w.text, text, format, enabled, GetTextColor(dc));
    if (w.control.focused && !w.text.empty()) {
        RECT extent = text;
        // DT_CALCRECT only measures: it sets extent to the size of the text and draws nothing.
        DrawTextA(dc, w.text.c_str(), int(w.text.size()), &extent, format | DT_CALCRECT);
        const LONG height = extent.bottom - extent.top;
        // The focus rectangle hugs the text, not the control. For 13-pixel text in a 20-pixel
        // client area, top is 3 - 1 = 2 and bottom is 2 + 13 + 2 = 17. Text too wide for its space
        // is cut at text.right.
        RECT focus{text.left - 1, text.top + (text.bottom - text.top - height) / 2 - 1,
                   std::min(extent.right, text.right) + 1, 0};
        focus.bottom = focus.top + height + 2;
        // With BS_LEFTTEXT the text starts at the client edge, so the extra pixel on the left
        // would fall outside; clipping keeps that side of the rectangle visible.
        IntersectRect(&focus, &focus, &rc);
        DrawFocusRect(dc, &focus);
    }
}

// Draws in three layers: the etched frame, a background patch that breaks its top line, then the
// caption in the break. The inside of the box is not filled.
void PaintGroupBox(HDC dc, const Window& w, const RECT& rc, HBRUSH background, bool enabled) {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The top line runs through the middle of the caption: with a 13-pixel font it lies 6 pixels
    // down.
    RECT frame{rc.left, rc.top + tm.tmHeight / 2, rc.right, rc.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (w.text.empty()) {
        return;
    }
    RECT text{rc.left + 8, rc.top, rc.right - 8, rc.top + tm.tmHeight};
    RECT extent = text;
    DrawTextA(dc, w.text.c_str(), int(w.text.size()), &extent,
              DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    RECT gap{text.left - 2, text.top, std::min(extent.right, text.right) + 2, text.bottom};
    FillRect(dc, &gap, background);
    DrawLabel(dc, w.text, text, DT_LEFT | DT_SINGLELINE, enabled, GetTextColor(dc));
}

void PaintBitmap(HDC dc, const Window& w, const RECT& rc) {
    const bool centre = (w.style & SS_CENTERIMAGE) != 0;
    // A bitmap handle takes precedence over bitmap resource data.
    if (w.control.image != nullptr) {
        BITMAP info{};
        if (GetObjectA(w.control.image, sizeof info, &info) == 0) {
            return;
        }
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, w.control.image);
        // An image larger than the control gets a negative origin and is cropped on both sides: 40
        // pixels in a 30-pixel client area start at -5.
        const LONG x = centre ? (rc.right - info.bmWidth) / 2 : 0;
        const LONG y = centre ? (rc.bottom - info.bmHeight) / 2 : 0;
        BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
        // The control's bitmap must be out of the memory DC before the DC is deleted. The bitmap
        // itself is not deleted here, as later paints need it.
        SelectObject(memory, old);
        DeleteDC(memory);
        return;
    }
    const BITMAPINFO* info = nullptr;
    const void* bits = nullptr;
    if (!PackedDib(w.control.bitmapResource, &info, &bits)) {
        return;
    }
    const LONG width = info->bmiHeader.biWidth;
    // A negative biHeight marks a DIB stored top row first. The size on screen needs the
    // magnitude, while the header passed on keeps the sign.
    const LONG height =
        info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    const LONG x = centre ? (rc.right - width) / 2 : 0;
    const LONG y = centre ? (rc.bottom - height) / 2 : 0;
    StretchDIBits(dc, x, y, width, height, 0, 0, width, height, bits, info, DIB_RGB_COLORS,
                  SRCCOPY);
}

// The plain rectangles and frames: black, grey and white are the 3-D dark
// shadow, shadow and highlight colours.
void PaintShade(HDC dc, const RECT& rc, DWORD kind) {
    struct Shade {
        DWORD kind;
        bool frame;
        int color;
    };
    static constexpr Shade kShades[] = {
        {SS_BLACKRECT, false, COLOR_3DDKSHADOW}, {SS_GRAYRECT, false, COLOR_3DSHADOW},
        {SS_WHITERECT, false, COLOR_3DHILIGHT},  {SS_BLACKFRAME, true, COLOR_3DDKSHADOW},
        {SS_GRAYFRAME, true, COLOR_3DSHADOW},    {SS_WHITEFRAME, true, COLOR_3DHILIGHT},
    };
    for (const Shade& s : kShades) {
        if (s.kind == kind) {
            HBRUSH brush = GetSysColorBrush(s.color);
            s.frame ? FrameRect(dc, &rc, brush) : FillRect(dc, &rc, brush);
        }
    }
}

// Answers WM_PAINT: paint(dc, client, enabled) draws the whole client area in
// the control's font.
template <typename Paint> void PaintControl(HWND hwnd, const Window& w, Paint paint) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr) {
        return;
    }
    {
        // The inner block makes FontScope restore the old font before EndPaint gives up the DC.
        FontScope font(dc, w.control.font);
        RECT rc;
        GetClientRect(hwnd, &rc);
        paint(dc, rc, IsWindowEnabled(hwnd) != FALSE);
    }
    EndPaint(hwnd, &ps);
}

} // namespace

HBRUSH ControlColor(HWND control, HDC dc, UINT msg) {
    LRESULT brush = 0;
    HWND parent = GetParent(control);
    // GetParent returns the owner for a popup window, so the WS_CHILD test makes sure that only a
    // real parent is asked.
    if (parent != nullptr && (GetWindowLongPtrA(control, GWL_STYLE) & WS_CHILD)) {
        brush = SendMessageA(parent, msg, reinterpret_cast<WPARAM>(dc),
                             reinterpret_cast<LPARAM>(control));
    }
    if (brush == 0) {
        brush = DefaultControlColor(msg, dc);
    }
    return RealBrush(reinterpret_cast<HBRUSH>(brush));
}

void PaintButton(HWND hwnd, const Window& w) {
    PaintControl(hwnd, w, [&](HDC dc, RECT rc, bool enabled) {
        HBRUSH background = ControlColor(hwnd, dc, WM_CTLCOLORBTN);
        switch (w.style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            PaintPushButton(dc, w, rc, enabled);
            break;
        // The brush obtained above is replaced, and this second request also sets the DC's text
        // colour again before the caption reads it.
        case BS_GROUPBOX:
            // Group boxes take a static's colours, as documented.
            background = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
            PaintGroupBox(dc, w, rc, background, enabled);
            break;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            PaintCheckOrRadio(dc, w, rc, background, true, enabled);
            break;
        // The remaining types, three-state boxes among them, are drawn as check boxes.
        default:
            PaintCheckOrRadio(dc, w, rc, background, false, enabled);
            break;
        }
    });
}

void PaintStatic(HWND hwnd, const Window& w) {
    PaintControl(hwnd, w, [&](HDC dc, RECT rc, bool enabled) {
        const DWORD kind = w.style & SS_TYPEMASK;
        HBRUSH background = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
        UINT format = (w.style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        switch (kind) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
        case SS_LEFTNOWORDWRAP:
        case SS_SIMPLE:
            FillRect(dc, &rc, background);
            if (kind == SS_CENTER) {
                format |= DT_CENTER | DT_WORDBREAK;
            } else if (kind == SS_RIGHT) {
                format |= DT_RIGHT | DT_WORDBREAK;
            } else if (kind == SS_LEFT) {
                format |= DT_LEFT | DT_WORDBREAK;
            } else if (kind == SS_SIMPLE) {
                format |= DT_LEFT | DT_SINGLELINE;
            } else {
                format |= DT_LEFT | DT_EXPANDTABS;
            }
            // DT_VCENTER works only on a single line, so word breaking has to be dropped when the
            // text is centred vertically.
            if ((w.style & SS_CENTERIMAGE) && kind != SS_SIMPLE) {
                format = (format & ~UINT(DT_WORDBREAK)) | DT_VCENTER | DT_SINGLELINE;
            }
            DrawLabel(dc, w.text, rc, format, enabled, GetTextColor(dc));
            break;
        case SS_BITMAP:
            FillRect(dc, &rc, background);
            PaintBitmap(dc, w, rc);
            break;
        case SS_BLACKRECT:
        case SS_GRAYRECT:
        case SS_WHITERECT:
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME:
            PaintShade(dc, rc, kind);
            break;
        case SS_ETCHEDHORZ:
            DrawEdge(dc, &rc, EDGE_ETCHED, BF_TOP);
            break;
        case SS_ETCHEDVERT:
            DrawEdge(dc, &rc, EDGE_ETCHED, BF_LEFT);
            break;
        case SS_ETCHEDFRAME:
            DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT);
            break;
        default:
            break;
        }
        // Drawn last, because the edge lies on the outermost pixels that the content above may
        // have filled.
        if (w.style & SS_SUNKEN) {
            DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
        }
    });
}

} // namespace tempowin::user
