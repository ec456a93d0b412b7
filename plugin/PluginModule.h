// The module that holds the plug-in's resources, for the dialogs.
#pragma once

#include <windows.h>

// The instance handle saved at process attach; null before it and after
// process detach.
HINSTANCE ModuleInstance();
