// Which window is at a point of the screen.
#pragma once

#include <windows.h>

namespace tempowin::user {

LPARAM PointParam(POINT p);
// The deepest visible child of `parent` under the point that does not let it
// through (group boxes and plain labels answer HTTRANSPARENT), or null.
// Children are tried in creation order, the order in which dialogs stack
// their controls.
HWND DeepestChildAt(HWND parent, POINT screen);
// The visible top-level window of this thread under the point: the active
// one when it is there, else the one made last.
HWND TopLevelAt(POINT screen);

} // namespace tempowin::user
