#include "app/HostMemory.h"

#include <malloc.h>

namespace tempomark {

void ConfigureHostAllocator() {
    // No block is served by mmap (the largest threshold glibc takes, 32 MB, is
    // below a 4K canvas); freed blocks stay in the heap for the next frame.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
}

} // namespace tempomark
