// Common controls.
#pragma once

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Returns nothing, so a caller has no result to check.
void WINAPI InitCommonControls(void);

#ifdef __cplusplus
}
#endif
