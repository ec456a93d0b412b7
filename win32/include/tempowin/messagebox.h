// Message boxes for hosts and tests; the plug-in never includes this. There is
// no screen: MessageBoxA writes each box to stderr ("caption: text") and to a
// log, always, and then tells every observer added, in the order added.
#pragma once

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

// The log: what each box said, kept for the automation (and tests) to read back.
int TempoMessageBoxCount(void);
// Copies box `index` (0 = the first since the last clear); FALSE when there
// is no such box. Any of the out pointers may be null.
BOOL TempoGetMessageBox(int index, LPSTR text, int textMax, LPSTR caption, int captionMax,
                        UINT* type);
void TempoClearMessageBoxes(void);

// Observers. Every observer hears every box; the first non-zero result, in the
// order the observers were added, is the button the box returns (IDOK when
// none gives one). An observer may remove itself, or another, while called.
typedef int (*TempoMessageBoxObserver)(void* context, HWND owner, LPCSTR text, LPCSTR caption,
                                       UINT type);
// Adding the same observer and context twice adds it once.
void TempoAddMessageBoxObserver(TempoMessageBoxObserver observer, void* context);
void TempoRemoveMessageBoxObserver(TempoMessageBoxObserver observer, void* context);

#ifdef __cplusplus
}
#endif
