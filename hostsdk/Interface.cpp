#include <tempohost/Interface.h>

#include <algorithm>

void HostInterface::SetTime(TimeValue t) {
    currentTime = t;
    // A dialog that ended without unregistering is forgotten; window handles
    // are never given out twice, so a dead one cannot name a new window.
    std::erase_if(interactiveDialogs, [](HWND dialog) { return !IsWindow(dialog); });
    // A dialog may unregister itself while it handles the message.
    const std::vector<HWND> dialogs = interactiveDialogs;
    for (HWND dialog : dialogs) {
        if (std::find(interactiveDialogs.begin(), interactiveDialogs.end(), dialog) !=
            interactiveDialogs.end()) {
            SendMessageA(dialog, WM_TIMECHANGE_HOST, 0, LPARAM(t));
        }
    }
}

bool HostInterface::SetFrameRate(int framesPerSecond) {
    if (framesPerSecond < 1 || framesPerSecond > TICKS_PER_SECOND ||
        TICKS_PER_SECOND % framesPerSecond != 0) {
        return false;
    }
    frameRate = framesPerSecond;
    return true;
}

void HostInterface::RegisterInteractiveDialog(HWND dialog) {
    if (std::find(interactiveDialogs.begin(), interactiveDialogs.end(), dialog) ==
        interactiveDialogs.end()) {
        interactiveDialogs.push_back(dialog);
    }
}

void HostInterface::UnregisterInteractiveDialog(HWND dialog) {
    std::erase(interactiveDialogs, dialog);
}

HostInterface* GetHostInterface() {
    static HostInterface main;
    return &main;
}

Interface* GetMainInterface() {
    return GetHostInterface();
}

int GetTicksPerFrame() {
    return GetHostInterface()->GetTicksPerFrame();
}
