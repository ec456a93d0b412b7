#include <commctrl.h>

#include <tempowin/comctl.h>

#include <atomic>

namespace {
std::atomic<UINT> initCount{0};
}

// The common control classes need no registration of their own here: the
// dialogs use only the standard and the host's custom controls. Counting the
// calls lets hosts and tests see that a module initialised them.
extern "C" void WINAPI InitCommonControls(void) {
    initCount.fetch_add(1, std::memory_order_relaxed);
}

extern "C" UINT TempoCommonControlsInitCount(void) {
    return initCount.load(std::memory_order_relaxed);
}
