#include <tempohost/HostProcess.h>

#include <malloc.h>

// glibc caps M_MMAP_THRESHOLD at 32 MB, below a 4K canvas, so large blocks are
// kept off mmap altogether; freed blocks stay in the heap for the next frame.
void KeepFrameAllocationsWarm() {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
}

void UseDefaultFrameAllocations() {
    mallopt(M_MMAP_MAX, 65536);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    mallopt(M_TOP_PAD, 0);
}
