/*
 * Saves the library's instance handle at process attach, sets up the custom and common controls,
 * and clears the handle at detach.
 */
#include "plugin/Exports.h"
#include "plugin/PluginModule.h"

#include <commctrl.h>

#include "host/CustomControls.h"

// Written only by the entry point, which runs under the loader's lock.
HINSTANCE moduleInstance = NULL;
BOOL controlsInitialized = FALSE;

HINSTANCE ModuleInstance() {
    return moduleInstance;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        moduleInstance = instance;
        // A repeated attach without a detach between skips the set-up but still stores the handle.
        if (!controlsInitialized) {
            controlsInitialized = TRUE;
            InitCustomControls(instance);
            InitCommonControls();
        }
        break;
    case DLL_PROCESS_DETACH:
        moduleInstance = NULL;
        controlsInitialized = FALSE;
        break;
    default:
        break;
    }
    return TRUE;
}
