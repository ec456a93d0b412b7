// One lock for every GDI table and cache: FreeType objects are not safe to use
// from two threads at once, and the work under the lock is short once the
// caches are warm.
#pragma once

#include <mutex>

namespace tempowin::gdi {
std::mutex& GdiLock();
}
