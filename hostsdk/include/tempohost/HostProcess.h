// Settings of the host process that the plug-in's call pattern relies on.
#pragma once

// Frame-sized blocks (a 3840x2160 canvas is 66 MB) come from the heap and go
// back to it, instead of being mapped anew and faulted in page by page on
// every frame. Call once, early in the host's main.
void KeepFrameAllocationsWarm();
// The C library's defaults, for comparisons.
void UseDefaultFrameAllocations();
