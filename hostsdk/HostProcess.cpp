#include "host/HostProcess.h"

#include <malloc.h>

namespace {
// Above the largest frame a host bitmap can hold (65535 x 65535 is past any
// real job; 512 MB covers 8K frames of 8-byte pixels twice over).
const int kFrameBlockLimit = 512 * 1024 * 1024;
} // namespace

void KeepFrameAllocationsWarm() {
    mallopt(M_MMAP_THRESHOLD, kFrameBlockLimit);
    mallopt(M_TRIM_THRESHOLD, kFrameBlockLimit);
}

void UseDefaultFrameAllocations() {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
}
