// The modal setup dialog of a filter.
#pragma once

#include <windows.h>

#include "filter/TimecodeConfig.h"

class TimecodeFilter;

INT_PTR CALLBACK SetupDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// One setup dialog runs at a time: these belong to the one that runs.
extern TimecodeFilter* dialogFilter;
extern TimecodeConfig savedConfig;
