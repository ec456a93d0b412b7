// The standard controls: their window procedures, their painting, and what
// they share. Each control keeps its state in its window's record
// (ControlState, user/Window.h).
#pragma once

#include "user/Window.h"

#include <windows.h>

namespace tempowin::user {

LRESULT CALLBACK ButtonWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticWndProc(HWND, UINT, WPARAM, LPARAM);

// WM_SETFONT and WM_GETFONT as every standard control answers them: true
// when msg was one of the two, with its answer in result.
bool AnswerFontMessage(HWND hwnd, Window& w, UINT msg, WPARAM wParam, LPARAM lParam,
                       LRESULT& result);

// Asks the control's parent for its colours and brush, as controls do before
// painting; falls back to the default procedure's.
HBRUSH ControlColor(HWND control, HDC dc, UINT msg);

void PaintButton(HWND hwnd, const Window& w);
void PaintStatic(HWND hwnd, const Window& w);

} // namespace tempowin::user
