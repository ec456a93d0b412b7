// The host's bitmap manager; the plug-in asks it only for the main window.
#pragma once

#include <windows.h>

class BitmapManager {
public:
    BitmapManager(const BitmapManager&) = delete;
    BitmapManager& operator=(const BitmapManager&) = delete;

    // The host application's main window; null when it has none.
    HWND AppWnd() const { return appWindow; }

protected:
    BitmapManager() = default;
    ~BitmapManager() = default;

    HWND appWindow = nullptr;
};

extern BitmapManager* TheManager;
