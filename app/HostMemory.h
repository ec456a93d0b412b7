// Allocator settings of the host process.
#pragma once

namespace tempomark {

// Frame-sized blocks (a 3840x2160 canvas of 8-byte pixels is 66 MB) would
// otherwise be mapped afresh on every allocation and fault in page by page on
// every frame. Keeping them in the heap, and the heap from shrinking, makes a
// fresh zero-filled frame buffer come from warm memory. Call once, early in main.
void ConfigureHostAllocator();

} // namespace tempomark
