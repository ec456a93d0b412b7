// Extras of our Win32 subset for hosts and tests; the plug-in never includes these.
#pragma once

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Why the last failed module call of this thread (LoadLibraryA,
// GetProcAddress, FreeLibrary, GetModuleHandleA, GetModuleFileNameA) failed,
// in words: the dynamic loader's own message where it gave one, "" before any
// failure. Valid until the next failure on this thread.
const char* TempoLastLoadError(void);

#ifdef __cplusplus
}
#endif
