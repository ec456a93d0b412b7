// Extras of our Win32 subset for hosts and tests; the plug-in never includes
// this. The display puts the process's top-level windows on a real screen
// (X11 or Wayland, through SDL2): each visible top-level window becomes a
// native window showing what its paint messages drew, frame and caption
// included, and the person's mouse and keyboard become the window messages
// Windows would send. Every message loop of the thread that opened it
// (GetMessageA, PeekMessageA, the modal loop of DialogBoxParamA) feeds it.
//
// Without it, windows are painted only into snapshots, and a modal dialog
// needs the automation hook (tempowin/automation.h). A dialog opened while
// the hook is installed is driven by the hook even when the display is open.
#pragma once

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Opens the display for windows of the calling thread. FALSE, with the
// reason copied to `error` (at most errorSize - 1 characters), when there is
// none to open. Opening it again while it is open does nothing.
BOOL TempoOpenDisplay(LPSTR error, int errorSize);
BOOL TempoDisplayIsOpen(void);
// Takes every window off the screen and closes the display.
void TempoCloseDisplay(void);

#ifdef __cplusplus
}
#endif
