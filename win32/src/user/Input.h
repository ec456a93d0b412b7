// Input inside USER: the keyboard state and layout, timers, and the display
// that feeds a person's mouse and keyboard into the thread's queue.
#pragma once

#include <windows.h>

namespace tempowin::user {

// --- keyboard (Keyboard.cpp) ---
// Called as an input message is read from the queue: GetKeyState follows the
// messages a window has seen, not the keys as they are this moment.
void NoteKeyRead(UINT msg, WPARAM wParam, LPARAM lParam);
void NoteMouseRead(UINT msg, WPARAM wParam);
// The keys as the display reports them, for GetAsyncKeyState.
void NoteLiveKey(UINT key, bool down);
bool LiveKeyDown(UINT key);
// The character a key gives on the US English layout with `state`
// (GetKeyboardState's 256 bytes); false for keys that give none.
bool CharacterOfKey(UINT key, const BYTE* state, char* out);
const BYTE* KeyStateTable();

// --- timers (Timer.cpp) ---
// A due timer of this thread among `filter` and its children (all when null)
// as a WM_TIMER message; with remove, its next tick is counted from now.
bool TakeDueTimer(HWND filter, bool remove, MSG* msg);
// Until the thread's next timer is due: 0 when one is, -1 when there is none.
int MillisecondsToNextTimer();

// --- the display (Display.cpp) ---
bool DisplayOpen();
// Turns what the person did since the last call into input messages posted
// to the windows they concern. Cheap when the display is closed.
void PumpDisplay();
// The next input message the person's input makes, given to the window it
// goes to now (the capture, the window under the pointer, the focus); false
// when there is none.
bool TakeDisplayInput(MSG* msg);
// Shows what was painted, then sleeps until the person does something, a
// message is posted to this thread, a timer is due, or timeoutMs pass (-1:
// no limit). Returns at once when the display is closed.
void WaitForDisplayInput(int timeoutMs);
// Wakes a thread sleeping in WaitForDisplayInput (from any thread).
void WakeDisplay();
// The screen's rectangle: the display's, else the virtual 1920 x 1080 one.
RECT ScreenRect();
// Where the pointer was when the last input message read was made, and
// where it is now (the same, without a display).
POINT LastInputPosition();
POINT PointerNow();
void NoteInputPosition(POINT screen);

} // namespace tempowin::user
