// The host's custom controls: spinners, custom edits and colour swatches.
#pragma once

#include <windows.h>

#include "host/Color.h"

// Registers the window classes "CustEdit", "SpinnerControl" and "ColorSwatch".
void InitCustomControls(HINSTANCE instance);
// Centres a window on another (on the screen when that is null).
void CenterWindow(HWND window, HWND parent);
