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

// The host's main interface: the one its dialogs and scene work use.
HostInterface* GetHostInterface();

// While a scope lives, plug-ins called on its thread see `lane` as the host's
// interface (GetMainInterface, ImageFilter::Max, GetTicksPerFrame): a job that
// renders on several threads gives each filter instance a time, range and
// rate of its own, as each machine of a farm has. Scopes nest; outside any,
// plug-ins see GetHostInterface().
class HostInterfaceScope {
public:
    explicit HostInterfaceScope(HostInterface& lane);
    HostInterfaceScope(const HostInterfaceScope&) = delete;
    HostInterfaceScope& operator=(const HostInterfaceScope&) = delete;
    ~HostInterfaceScope();

private:
    HostInterface* outer;
};

// The interface plug-ins on this thread see now.
HostInterface* CurrentHostInterface();
