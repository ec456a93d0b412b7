// Painting as the message queue sees it.
#pragma once

#include <windows.h>

namespace tempowin::user {

// A window of the calling thread, at or below filter (any, for null), that is
// visible and waits for WM_PAINT; null when there is none.
HWND PendingPaint(HWND filter);

} // namespace tempowin::user
