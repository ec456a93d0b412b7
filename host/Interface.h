// The host's main interface: the scene's time and range.
#pragma once

#include <windows.h>

#include "host/Interval.h"

// Sent to every interactive dialog when the current time changes; lParam is the new time.
#define WM_TIMECHANGE_HOST 1059

class Interface {
public:
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    TimeValue GetTime() const { return currentTime; }
    Interval GetAnimRange() const { return animRange; }

protected:
    Interface() = default;
    ~Interface() = default;

    TimeValue currentTime = 0;
    Interval animRange{0, 100 * 160};
};

// The one main interface of the host process.
Interface* GetMainInterface();
// Ticks per frame at the scene's frame rate: 160 at 30 frames a second.
int GetTicksPerFrame();
