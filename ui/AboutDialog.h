// The about box (dialog 101).
#pragma once

#include <windows.h>

INT_PTR CALLBACK AboutDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
