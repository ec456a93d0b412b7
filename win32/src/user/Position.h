// Where windows are and whether they show.
#pragma once

#include "user/Window.h"

namespace tempowin::user {

// A window shows when it and every parent up to its top-level window are visible.
bool WindowAndAncestorsVisible(const Window& window);
// WM_SIZE and WM_MOVE with the window's present client size and position.
void SendSizeAndMove(HWND hwnd);

} // namespace tempowin::user
