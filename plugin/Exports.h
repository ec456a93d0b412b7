// The library's exported functions, which the host finds by name (ordinals
// 1-4 in TEMPOMARK.def), and its entry point.
#pragma once

#include <windows.h>

#include "host/ClassDesc.h"

extern "C" {
const char* LibDescription();
int LibNumberClasses();
ClassDesc* LibClassDesc(int index);
ULONG LibVersion();
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
}
