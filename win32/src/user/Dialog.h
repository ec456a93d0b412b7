// The dialog manager's own: the dialog class, and what the modal loop, the
// default dialog procedure and the dialog item calls share.
#pragma once

#include "user/Window.h"

#include <windows.h>

#include <vector>

namespace tempowin::user {

inline constexpr char kDialogClassName[] = "#32770";

LRESULT CALLBACK DialogWndProc(HWND, UINT, WPARAM, LPARAM);

// The state of a dialog made by the dialog manager; null for any other window.
DialogState* StateOf(HWND hwnd);

// The dialog's controls that Tab stops at, in order: WS_TABSTOP, visible and
// enabled by their own flags (the dialog itself is still hidden while
// WM_INITDIALOG places the focus).
std::vector<HWND> TabStops(HWND dialog);
HWND FirstTabStop(HWND dialog);

} // namespace tempowin::user
