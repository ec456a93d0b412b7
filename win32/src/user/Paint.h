// Painting inside the USER layer: the standard controls, the window frame,
// and the helpers they share.
#pragma once

#include <windows.h>

#include <span>

namespace tempowin::user {

struct Window;

// What DefWindowProcA answers to WM_CTLCOLOR*: the system colours of text
// on a dialog's face (on a window's background for edits and list boxes).
LRESULT DefaultControlColor(UINT msg, HDC dc);
// Asks the control's parent for its colours and brush, as controls do before
// painting; falls back to DefaultControlColor.
HBRUSH ControlColor(HWND control, HDC dc, UINT msg);
// The header and bits of a packed DIB (a bitmap resource), checked to fit.
bool PackedDib(std::span<const BYTE> dib, const BITMAPINFO** info, const void** bits);

void PaintButton(HWND hwnd, const Window& w);
void PaintStatic(HWND hwnd, const Window& w);
// The frame, caption and close box of a window, by its style.
void PaintNonClient(HWND hwnd);
// Which part of a window a screen point is on: HTCLIENT, HTCAPTION, HTCLOSE,
// HTBORDER (the rest of the frame), or HTNOWHERE outside it.
LRESULT NonClientHitTest(HWND hwnd, POINT screen);
// Fills the client area with a brush (a system colour index + 1 allowed).
void EraseClient(HWND hwnd, HDC dc, HBRUSH brush);

} // namespace tempowin::user
