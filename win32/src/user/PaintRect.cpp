// Rectangles painted with brushes: filled, framed and inverted rectangles,
// 3-D edges and focus rectangles.
#include "user/SysColor.h"

#include <windows.h>

namespace {

using tempowin::user::RealBrush;

// Paints solid rectangles by blitting with a selected brush, and builds frames and 3-D edges out
// of such fills. FillRect, FrameRect and DrawEdge go through Fill, which puts the previous brush
// back before it returns and treats an empty or inverted rectangle as success with nothing drawn.
// FillRect and FrameRect first resolve system colour indexes through RealBrush, while DrawEdge
// takes its brushes from GetSysColorBrush. InvertRect and DrawFocusRect use no brush and flip the
// pixels already there.
bool Fill(HDC dc, LONG left, LONG top, LONG right, LONG bottom, HBRUSH brush) {
    if (right <= left || bottom <= top) {
        return true;
    }
    HGDIOBJ old = SelectObject(dc, brush);
    if (old == nullptr) {
        return false;
    }
    PatBlt(dc, left, top, right - left, bottom - top, PATCOPY);
    SelectObject(dc, old);
    return true;
}

} // namespace

extern "C" int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr) {
        return 0;
    }
    return Fill(dc, rect->left, rect->top, rect->right, rect->bottom, RealBrush(brush)) ? 1 : 0;
}

extern "C" int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr) {
        return 0;
    }
    const RECT r = *rect;
    // Without this check a rectangle with no height would still get a one-pixel line, because the
    // top strip takes its height from top alone.
    if (r.right <= r.left || r.bottom <= r.top) {
        return 1;
    }
    brush = RealBrush(brush);
    bool ok = Fill(dc, r.left, r.top, r.right, r.top + 1, brush);
    ok = ok && Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, brush);
    // The sides leave out the rows already drawn: for {0, 0, 4, 3} the top covers row 0, the
    // bottom row 2 and the sides only row 1.
    ok = ok && Fill(dc, r.left, r.top + 1, r.left + 1, r.bottom - 1, brush);
    ok = ok && Fill(dc, r.right - 1, r.top + 1, r.right, r.bottom - 1, brush);
    return ok ? 1 : 0;
}

extern "C" BOOL WINAPI InvertRect(HDC dc, const RECT* rect) {
    if (rect == nullptr) {
        return FALSE;
    }
    return PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                  DSTINVERT);
}

// Each border line is one pixel: the top and left lines stop short of the
// far corners, which belong to the bottom and right lines.
extern "C" BOOL WINAPI DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
    if (rect == nullptr) {
        return FALSE;
    }
    RECT r = *rect;
    const bool soft = (flags & BF_SOFT) != 0;
    struct Border {
        UINT raised, sunken;
    };
    const Border layers[2] = {{BDR_RAISEDOUTER, BDR_SUNKENOUTER},
                              {BDR_RAISEDINNER, BDR_SUNKENINNER}};
    for (int layer = 0; layer < 2; ++layer) {
        // -1 means no colour chosen yet, since colour indexes start at 0. When BF_MONO or BF_FLAT
        // sets both here, the edge bits below only decide whether the layer is drawn.
        int topLeft = -1;
        int bottomRight = -1;
        const bool outer = layer == 0;
        if (flags & BF_MONO) {
            topLeft = bottomRight = outer ? COLOR_WINDOWFRAME : COLOR_WINDOW;
        } else if (flags & BF_FLAT) {
            topLeft = bottomRight = outer ? COLOR_3DSHADOW : COLOR_3DFACE;
        }
        if (edge & layers[layer].raised) {
            if (topLeft < 0) {
                // A raised edge with both layers gets 3DLIGHT outside and 3DHILIGHT inside at the
                // top left; BF_SOFT swaps those two and leaves the bottom right alone.
                topLeft = outer ? (soft ? COLOR_3DHILIGHT : COLOR_3DLIGHT)
                                : (soft ? COLOR_3DLIGHT : COLOR_3DHILIGHT);
                bottomRight = outer ? COLOR_3DDKSHADOW : COLOR_3DSHADOW;
            }
        } else if (edge & layers[layer].sunken) {
            if (topLeft < 0) {
                topLeft = outer ? (soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW)
                                : (soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW);
                bottomRight = outer ? COLOR_3DHILIGHT : COLOR_3DLIGHT;
            }
        } else {
            // A layer without an edge bit also skips the shrinking below, so the next layer starts
            // at the same place.
            continue;
        }
        HBRUSH tl = GetSysColorBrush(topLeft);
        HBRUSH br = GetSysColorBrush(bottomRight);
        if (flags & BF_TOP) {
            Fill(dc, r.left, r.top, r.right - ((flags & BF_RIGHT) ? 1 : 0), r.top + 1, tl);
        }
        if (flags & BF_LEFT) {
            Fill(dc, r.left, r.top, r.left + 1, r.bottom - ((flags & BF_BOTTOM) ? 1 : 0), tl);
        }
        if (flags & BF_BOTTOM) {
            Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, br);
        }
        if (flags & BF_RIGHT) {
            Fill(dc, r.right - 1, r.top, r.right, r.bottom, br);
        }
        // The inner layer is drawn inside the outer one: {0, 0, 10, 10} with all four sides and
        // both layers ends as {2, 2, 8, 8}, which is what BF_MIDDLE fills and BF_ADJUST hands
        // back.
        r.left += (flags & BF_LEFT) ? 1 : 0;
        r.top += (flags & BF_TOP) ? 1 : 0;
        r.right -= (flags & BF_RIGHT) ? 1 : 0;
        r.bottom -= (flags & BF_BOTTOM) ? 1 : 0;
    }
    if (flags & BF_MIDDLE) {
        Fill(dc, r.left, r.top, r.right, r.bottom,
             GetSysColorBrush((flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE));
    }
    if (flags & BF_ADJUST) {
        *rect = r;
    }
    return TRUE;
}

// Every other pixel of the frame inverted, in a checkerboard fixed to the
// device context's coordinates.
extern "C" BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect) {
    if (rect == nullptr) {
        return FALSE;
    }
    const RECT r = *rect;
    if (r.right <= r.left || r.bottom <= r.top) {
        return TRUE;
    }
    auto flip = [dc](LONG x, LONG y) {
        if (((x + y) & 1) == 0) {
            COLORREF c = GetPixel(dc, x, y);
            if (c != CLR_INVALID) {
                SetPixel(dc, x, y, c ^ 0xFFFFFF);
            }
        }
    };
    for (LONG x = r.left; x < r.right; ++x) {
        flip(x, r.top);
        // In a rectangle one pixel high the top and bottom rows are the same, and a second flip
        // would undo the first.
        if (r.bottom - 1 > r.top) {
            flip(x, r.bottom - 1);
        }
    }
    // The corners were flipped by the loop above, so the sides start one row in and stop one row
    // early.
    for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
        flip(r.left, y);
        if (r.right - 1 > r.left) {
            flip(r.right - 1, y);
        }
    }
    return TRUE;
}
