// The non-client area: the frame and caption insets of each style, and their
// painting on the window DC: the classic raised frame, the caption bar with
// the window's text in bold, and the close box of a window with a system menu.
#include "user/NonClient.h"

#include "user/Metrics.h"
#include "user/Window.h"

#include <cstring>

namespace tempowin::user {

namespace {

constexpr int kCloseBoxWidth = 16;
constexpr int kCloseBoxHeight = 14;
// Negative, so GDI matches the height of the characters, 11 units, and not that of the whole cell.
constexpr int kCaptionFontHeight = -11;

// The close box's cross, 8 x 7, most significant bit leftmost.
constexpr BYTE kCross[7] = {0xC3, 0x66, 0x3C, 0x18, 0x3C, 0x66, 0xC3};

int OuterFrame(DWORD style, DWORD exStyle) {
    RECT plain =
        NonClientInsets(style & ~WS_CAPTION, exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    return plain.left;
}

void PaintCaption(HDC dc, const Window& w, RECT bar, bool active) {
    FillRect(dc, &bar, GetSysColorBrush(COLOR_3DFACE));
    bar.bottom -= 1; // the caption's bottom line is the face colour
    FillRect(dc, &bar, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    LONG textRight = bar.right - 2;
    if (w.style & WS_SYSMENU) {
        // These offsets repeat those in LayOutCaption, which hit testing uses; change both
        // together, or clicks will miss the drawn box. A bar from 4 to 196 with its top at 4 puts
        // the box at 178 to 194 across and 6 to 20 down.
        RECT box{bar.right - 2 - kCloseBoxWidth, bar.top + 2, bar.right - 2,
                 bar.top + 2 + kCloseBoxHeight};
        FillRect(dc, &box, GetSysColorBrush(COLOR_3DFACE));
        DrawEdge(dc, &box, EDGE_RAISED, BF_RECT | BF_SOFT);
        // Centres the cross in the box: 4 pixels in from the left and, rounding down, 3 from the
        // top.
        const LONG x = box.left + (kCloseBoxWidth - 8) / 2;
        const LONG y = box.top + (kCloseBoxHeight - 7) / 2;
        const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 8; ++col) {
                if (kCross[row] & (0x80 >> col)) {
                    SetPixel(dc, x + col, y + row, ink);
                }
            }
        }
        // The text stops two pixels short of the box, so a long title is clipped and does not run
        // over it.
        textRight = box.left - 2;
    }
    LOGFONTA lf{};
    lf.lfHeight = kCaptionFontHeight;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT text{bar.left + 3, bar.top, textRight, bar.bottom};
    DrawTextA(dc, w.text.c_str(), int(w.text.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The font must leave the DC before it is deleted, since GDI does not free an object that is
    // still selected.
    SelectObject(dc, old);
    DeleteObject(font);
}

// Where the caption bar and its close box lie, in window coordinates.
struct CaptionLayout {
    RECT bar{};
    RECT closeBox{};
    bool hasCaption = false;
    bool hasCloseBox = false;
};

CaptionLayout LayOutCaption(const Window& w) {
    CaptionLayout layout;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; testing for
    // nonzero would give a merely bordered window a caption.
    if ((w.style & WS_CAPTION) != WS_CAPTION) {
        return layout;
    }
    const int frame = OuterFrame(w.style, w.exStyle);
    const LONG width = w.rect.right - w.rect.left;
    layout.hasCaption = true;
    // In window coordinates: a window 200 wide with the sizing frame of 4 has its bar from 4 to
    // 196 across and from 4 to 22 down.
    layout.bar = RECT{frame, frame, width - frame, frame + GetSystemMetrics(SM_CYCAPTION)};
    if (w.style & WS_SYSMENU) {
        layout.hasCloseBox = true;
        layout.closeBox = RECT{layout.bar.right - 2 - kCloseBoxWidth, layout.bar.top + 2,
                               layout.bar.right - 2, layout.bar.top + 2 + kCloseBoxHeight};
    }
    return layout;
}

} // namespace

RECT NonClientInsets(DWORD style, DWORD exStyle) {
    int frame = 0;
    // The widest frame wins when a style names several; the edges below are then added to it. A
    // captioned sizing window with a client edge gets 4 + 2 = 6 on each side and 6 + 18 = 24 at
    // the top.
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
    int caption = (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
    return RECT{frame, frame + caption, frame, frame};
}

LRESULT NonClientHitTest(HWND hwnd, POINT screen) {
    auto w = FindWindow(hwnd);
    if (!w) {
        return HTNOWHERE;
    }
    RECT window;
    GetWindowRect(hwnd, &window);
    if (!PtInRect(&window, screen)) {
        return HTNOWHERE;
    }
    POINT client = screen;
    ScreenToClient(hwnd, &client);
    RECT clientRect;
    GetClientRect(hwnd, &clientRect);
    // The client area is tested first, so only points on the frame or caption go on to the layout.
    if (PtInRect(&clientRect, client)) {
        return HTCLIENT;
    }
    // The layout counts from the window's own corner, so the screen point is shifted to match.
    const POINT at{screen.x - window.left, screen.y - window.top};
    const CaptionLayout layout = LayOutCaption(*w);
    // The close box lies inside the bar and must be tested before it, or it would read as
    // HTCAPTION.
    if (layout.hasCloseBox && PtInRect(&layout.closeBox, at)) {
        return HTCLOSE;
    }
    if (layout.hasCaption && PtInRect(&layout.bar, at)) {
        return HTCAPTION;
    }
    return HTBORDER;
}

void PaintNonClient(HWND hwnd) {
    auto w = FindWindow(hwnd);
    if (!w) {
        return;
    }
    const RECT insets = NonClientInsets(w->style, w->exStyle);
    if (insets.left == 0 && insets.top == 0 && insets.right == 0 && insets.bottom == 0) {
        return;
    }
    HDC dc = GetWindowDC(hwnd);
    // Painting works inwards: r starts as the whole window and shrinks past each part drawn, so
    // the order of frame, caption and edges must stay.
    RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    const int frame = OuterFrame(w->style, w->exStyle);
    if (frame == 1) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    } else if (frame > 1) {
        // The raised edge takes two pixels and BF_ADJUST moves r inside them; flat one-pixel rings
        // fill the rest of the frame, two of them for a sizing frame of 4.
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        const int border = (w->style & WS_THICKFRAME) ? COLOR_ACTIVEBORDER : COLOR_3DFACE;
        for (int i = 2; i < frame; ++i) {
            FrameRect(dc, &r, GetSysColorBrush(border));
            InflateRect(&r, -1, -1);
        }
    }
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        RECT bar{r.left, r.top, r.right, r.top + GetSystemMetrics(SM_CYCAPTION)};
        PaintCaption(dc, *w, bar, GetActiveWindow() == hwnd);
        // The sunken edges surround the client area only, so they start below the caption.
        r.top = bar.bottom;
    }
    if (w->exStyle & WS_EX_CLIENTEDGE) {
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    }
    if (w->exStyle & WS_EX_STATICEDGE) {
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    }
    ReleaseDC(hwnd, dc);
}

} // namespace tempowin::user
