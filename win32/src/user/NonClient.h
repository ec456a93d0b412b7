// The non-client area of a window: its frame and caption, by its style.
#pragma once

#include <windows.h>

namespace tempowin::user {

// The frame and caption insets of a window of this style.
RECT NonClientInsets(DWORD style, DWORD exStyle);
// Draws the frame, caption and close box on the window's window DC.
void PaintNonClient(HWND hwnd);

} // namespace tempowin::user
