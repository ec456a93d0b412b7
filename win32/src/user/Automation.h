// The automation hook as the modal loop calls it (see tempowin/automation.h).
#pragma once

#include <windows.h>

namespace tempowin::user {

// Calls the hook for the dialog; *installed tells whether there is one.
BOOL RunAutomation(HWND dialog, UINT event, bool* installed);

} // namespace tempowin::user
