// The host's process-wide state put back as a fresh host has it, so that one
// test's holds, undo history, animate mode or time never reach the next.
#pragma once

#include "host/Hold.h"
#include "host/Interface.h"

namespace testsupport {

inline void ResetHostState() {
    theHold.CancelAll();
    theHold.ClearHistory();
    Interface* main = GetMainInterface();
    main->SetAnimateMode(false);
    main->SetTime(0);
}

} // namespace testsupport
