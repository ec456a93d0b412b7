// Programs that link the plug-in's core without its entry point, which owns
// the module handle (tests, benchmarks), get this stand-in; a test may set it.
#pragma once

#include <windows.h>

void SetTestModuleInstance(HINSTANCE instance);
