// The host's bitmap manager; the plug-in asks it only for the main window.
#pragma once

#include <windows.h>

class BitmapManager {
public:
    // The host application's main window; null when it has none.
    HWND AppWnd() const { return appWindow; }
    void SetAppWnd(HWND window) { appWindow = window; }

private:
    HWND appWindow = nullptr;
};

extern BitmapManager* TheManager;
