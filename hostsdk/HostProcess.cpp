#include <tempohost/HostProcess.h>

#include <malloc.h>

// glibc caps M_MMAP_THRESHOLD at 32 MB, below a 4K canvas, so large blocks are
// kept off mmap altogether; freed blocks stay in the heap for the next frame.
// One heap for every thread: a frame is read on one worker, stamped on
// another and written on a third, and the threads' own heaps (64 MB each at
// most) would each keep their share of frame-sized blocks, map a 4K canvas
// anew on every frame, and drop and map again the spill heaps that band reads
// run into; the one heap reuses whatever any thread let go of. The lock it
// takes is cheap beside a frame's work: the small blocks that are allocated
// often come from each thread's cache without it.
void KeepFrameAllocationsWarm() {
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
}

void UseDefaultFrameAllocations() {
    mallopt(M_ARENA_MAX, 0);
    mallopt(M_MMAP_MAX, 65536);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    mallopt(M_TOP_PAD, 0);
}
