// Lets tests and the host see and answer message boxes; the plug-in never includes this.
#pragma once

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Called for every MessageBoxA after the box has gone to stderr. A non-zero
// result is the button the box returns; 0 leaves it at IDOK.
typedef int (*TempoMessageBoxObserver)(void* context, HWND owner, LPCSTR text, LPCSTR caption,
                                       UINT type);
// Pass a null observer to stop observing.
void TempoSetMessageBoxObserver(TempoMessageBoxObserver observer, void* context);

#ifdef __cplusplus
}
#endif
