// Test programs link the plug-in's core without its entry point, which owns
// the module handle; this stand-in lets a test choose the handle.
#pragma once

#include <windows.h>

void SetTestModuleInstance(HINSTANCE instance);
