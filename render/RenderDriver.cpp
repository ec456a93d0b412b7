#include "filter/TimecodeFilter.h"

// Placeholder until the render driver lands.
int TimecodeFilter::RenderFrame(HWND) {
    return srcmap != NULL ? 1 : 0;
}
