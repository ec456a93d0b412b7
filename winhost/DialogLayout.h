// The plug-in's two dialogs as they come up: every control's rectangle in
// dialog units, with its id, style and text, one line a control.
#pragma once

#include "winhost/StampHost.h"

#include <cstdio>

namespace stamphost {

// Opens the about box and the setup dialog of a new filter, lists them and
// cancels them. Returns false when a dialog did not open.
bool PrintDialogLayouts(FILE* out, const PluginLibrary& plugin);

} // namespace stamphost
