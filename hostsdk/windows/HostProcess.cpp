#include "tempohost/HostProcess.h"

// The Windows heap has no setting that keeps frame-sized blocks mapped
// between frames; both calls leave it as the system configures it.
void KeepFrameAllocationsWarm() {}

void UseDefaultFrameAllocations() {}
