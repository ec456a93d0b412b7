// Keeps an open setup dialog in step with the filter's tracks.
#pragma once

#include <windows.h>

#include "host/TrackViewNode.h"

// Sent to the setup dialog when anything under the filter's node changed.
#define WM_TRACKS_CHANGED 1060

class TrackChangeNotifier : public TVNodeNotify {
public:
    explicit TrackChangeNotifier(HWND dialog) : dialogWindow(dialog) {}

    // Marks the controls stale; the refresh waits for the paint this asks for.
    int NotifyNodeChanged(TimeValue, TimeValue, DWORD, DWORD, DWORD) override {
        SendMessageA(dialogWindow, WM_TRACKS_CHANGED, 0, 0);
        InvalidateRect(dialogWindow, NULL, FALSE);
        return 1;
    }

private:
    HWND dialogWindow;
};
