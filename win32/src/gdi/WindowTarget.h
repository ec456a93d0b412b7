// Where a window's device context draws. GDI knows no windows: the layer above
// it (USER, and beneath USER whatever shows windows) answers for each window
// with the surface its output goes to, the window's client area (or its whole
// window rectangle for nonClient) inside it. Without an answer, window DCs
// draw nowhere.
#pragma once

#include "gdi/Surface.h"

namespace tempowin::gdi {

using WindowTargetResolver = bool (*)(HWND window, bool nonClient, DrawingTarget* target);
void SetWindowTargetResolver(WindowTargetResolver resolver);
// Asks the resolver; call without GdiLock() held, as it reads the window table.
DrawingTarget ResolveWindowTarget(HWND window, bool nonClient);

} // namespace tempowin::gdi
