// The host's side of its main interface (host/Interface.h): moving the time,
// the range and the frame rate, animate mode, and the interactive dialogs
// that hear of time changes.
#pragma once

#include "host/Interface.h"

#include <vector>

class HostInterface final : public Interface {
public:
    // Moves the current time and tells every interactive dialog (1059).
    void SetTime(TimeValue t);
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
    int frameRate = 30;
    bool animateMode = false;
    std::vector<HWND> interactiveDialogs;
};

// The host's main interface, which GetMainInterface gives plug-ins.
HostInterface* GetHostInterface();
