// The font dialog's window: ChooseFontA shows it when no automation answers
// for the person.
#pragma once

#include <tempowin/comdlg.h>

namespace tempowin::comdlg {

// Runs the dialog over the request's owner, starting from `choice`; 1 when
// the person pressed OK (choice then holds what was chosen), 0 after Cancel
// or the close box, -1 when the dialog cannot be shown.
int RunFontDialog(const CHOOSEFONTA& request, TempoFontChoice& choice);

} // namespace tempowin::comdlg
