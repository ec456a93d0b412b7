// Extras of our Win32 subset for hosts and tests; the plug-in never includes these.
#pragma once

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

// How many times InitCommonControls has run in this process.
UINT TempoCommonControlsInitCount(void);

#ifdef __cplusplus
}
#endif
