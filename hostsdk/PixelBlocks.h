// Pixel blocks of host bitmaps. Blocks of a frame's size are kept when a
// bitmap lets go of them and handed to the next bitmap of the same size, so a
// job reuses the same warm memory for every frame instead of having the
// system map and fault in fresh pages each time.
#pragma once

#include <cstddef>

// A zero-filled block of `bytes`, or null when there is no memory for it.
unsigned char* TakePixelBlock(size_t bytes);
