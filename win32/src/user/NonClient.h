// The non-client area of a window: its frame and caption, by its style.
#pragma once

#include <windows.h>

namespace tempowin::user {

// The frame and caption insets of a window of this style.
RECT NonClientInsets(DWORD style, DWORD exStyle);
// Draws the frame, caption and close box on the window's window DC.
void PaintNonClient(HWND hwnd);
// Which part of a window a screen point is on: HTCLIENT, HTCAPTION, HTCLOSE,
// HTBORDER (the rest of the frame), or HTNOWHERE outside it.
LRESULT NonClientHitTest(HWND hwnd, POINT screen);

} // namespace tempowin::user
