// The host's main interface: the scene's time, range and frame rate.
#pragma once

#include <windows.h>

#include "host/Interval.h"

#include <vector>

// Sent to every interactive dialog when the current time changes; lParam is the new time.
#define WM_TIMECHANGE_HOST 1059

class Interface {
public:
    TimeValue GetTime() const { return currentTime; }
    // Moves the current time and tells every interactive dialog (1059).
    void SetTime(TimeValue t);
    Interval GetAnimRange() const { return animRange; }
    void SetAnimRange(Interval range) { animRange = range; }

    // Whole frames a second; ticks per frame is 4800 divided by it.
    int GetFrameRate() const { return frameRate; }
    // Refuses rates that do not divide 4800 ticks into whole ticks; returns false then.
    bool SetFrameRate(int framesPerSecond);
    int GetTicksPerFrame() const { return TICKS_PER_SECOND / frameRate; }

    // In animate mode, setting a controller's value makes a key.
    bool IsAnimateMode() const { return animateMode; }
    void SetAnimateMode(bool on) { animateMode = on; }

    void RegisterInteractiveDialog(HWND dialog);
    void UnregisterInteractiveDialog(HWND dialog);

private:
    TimeValue currentTime = 0;
    Interval animRange{0, 100 * 160};
    int frameRate = 30;
    bool animateMode = false;
    std::vector<HWND> interactiveDialogs;
};

// The one main interface of the host process.
Interface* GetMainInterface();
// Ticks per frame at the scene's frame rate: 160 at 30 frames a second.
int GetTicksPerFrame();
