#include "host/CustomControls.h"

// Placeholder until the window manager and the custom controls land.
void InitCustomControls(HINSTANCE) {}
void CenterWindow(HWND, HWND) {}
