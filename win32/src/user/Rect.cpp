// The rectangle calls, over the subset's one rectangle arithmetic.
#include "base/RectArithmetic.h"

#include <windows.h>

// Implements the Win32 rectangle calls as thin wrappers that check their pointers and leave
// emptiness, offset, intersection and union to the shared arithmetic. A null pointer yields FALSE,
// except in IsRectEmpty, where it counts as empty.
extern "C" BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

extern "C" BOOL WINAPI SetRectEmpty(LPRECT rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

extern "C" BOOL WINAPI CopyRect(LPRECT to, const RECT* from) {
    if (to == nullptr || from == nullptr) {
        return FALSE;
    }
    *to = *from;
    return TRUE;
}

extern "C" BOOL WINAPI IsRectEmpty(const RECT* rect) {
    return rect == nullptr || tempowin::IsEmpty(*rect);
}

extern "C" BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

// The right and bottom edges lie outside: {0, 0, 10, 10} holds (0, 0) and (9, 9) but not (10, 9).
extern "C" BOOL WINAPI PtInRect(const RECT* rect, POINT p) {
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

extern "C" BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) {
        return FALSE;
    }
    *rect = tempowin::Offset(*rect, dx, dy);
    return TRUE;
}

// Negative amounts shrink: {10, 10, 20, 20} by -2 becomes {12, 12, 18, 18}. Nothing stops the
// sides from crossing.
extern "C" BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) {
        return FALSE;
    }
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

// The output is written even when the result is FALSE, which means only that the intersection is
// empty.
extern "C" BOOL WINAPI IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
    if (out == nullptr || a == nullptr || b == nullptr) {
        return FALSE;
    }
    *out = tempowin::Intersection(*a, *b);
    return !tempowin::IsEmpty(*out);
}

extern "C" BOOL WINAPI UnionRect(LPRECT out, const RECT* a, const RECT* b) {
    if (out == nullptr || a == nullptr || b == nullptr) {
        return FALSE;
    }
    *out = tempowin::Union(*a, *b);
    return !tempowin::IsEmpty(*out);
}
