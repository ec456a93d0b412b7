#include "filter/TimecodeFilter.h"

// Placeholder until the about box lands: a dialog that cannot be created.
int TimecodeFilter::ShowAboutBox(HWND) { return -1; }
