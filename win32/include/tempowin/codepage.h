// Extras of our Win32 subset for hosts and tests; the plug-in never includes these.
#pragma once

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Sets the process's ANSI code page (1252, 932, 936, 949, 950); returns FALSE
// for a page the subset does not know, keeping the current one.
BOOL TempoSetACP(UINT codePage);

#ifdef __cplusplus
}
#endif
