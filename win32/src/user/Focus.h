// Who gets input on the calling thread: the focus, the capture and the active
// window.
#pragma once

#include <windows.h>

namespace tempowin::user {

// A top-level window shown with activation becomes the active window.
void Activate(HWND window);
// The focus leaves a window that is being destroyed, or one inside it,
// without the messages SetFocus sends.
void DropFocusWithin(HWND window);
// A window that is gone is neither focus, capture nor active window.
void ForgetInput(HWND window);

} // namespace tempowin::user
