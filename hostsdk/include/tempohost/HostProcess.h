// Settings of the host process that the plug-in's call pattern relies on.
#pragma once

#include <cstddef>

// Frame-sized blocks (a 3840x2160 canvas is 66 MB) come from the heap and go
// back to it, instead of being mapped anew and faulted in page by page on
// every frame. Call once, early in the host's main.
void KeepFrameAllocationsWarm();
// The C library's defaults, for comparisons.
void UseDefaultFrameAllocations();

// Frame-sized pixel blocks that bitmaps let go of are kept, up to this many
// bytes (the oldest go first), for the next bitmaps of their size; 0, the
// start, keeps none. A render job keeps what its frames in flight need.
void KeepFramePixels(size_t bytes);
// The bytes kept now.
size_t KeptFramePixels();
