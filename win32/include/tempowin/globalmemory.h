// Test hooks of the global-memory functions; the plug-in never includes this.
#pragma once

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Makes the nth GlobalAlloc from now fail (1 is the next call), once; 0 cancels.
void TempoFailGlobalAlloc(int nth);
// Blocks allocated and not yet freed, to show that a path cleans up.
SIZE_T TempoGlobalBlockCount(void);

#ifdef __cplusplus
}
#endif
