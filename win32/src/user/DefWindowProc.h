// What the default window procedure does that dialogs and controls do too.
#pragma once

#include <windows.h>

namespace tempowin::user {

// WM_CTLCOLORMSGBOX .. WM_CTLCOLORSTATIC.
bool IsControlColorMessage(UINT msg);
// The answer to WM_CTLCOLOR*: the system colours of text on a dialog's face
// (on a window's background for edits and list boxes).
LRESULT DefaultControlColor(UINT msg, HDC dc);
// Fills the client area with a brush (a system colour index + 1 allowed).
void EraseClient(HWND hwnd, HDC dc, HBRUSH brush);

} // namespace tempowin::user
