// The host's side of its bitmap manager (host/BitmapManager.h).
#pragma once

#include "host/BitmapManager.h"

class HostBitmapManager final : public BitmapManager {
public:
    void SetAppWnd(HWND window) { appWindow = window; }
};

// The process's bitmap manager, which TheManager points plug-ins to.
extern HostBitmapManager theHostManager;
