#include "PixelBlocks.h"

#include "host/Bitmap.h"

#include <tempohost/HostProcess.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <new>

namespace {

// Below this a block is an ordinary allocation: the C library keeps small
// blocks warm by itself.
constexpr size_t kFrameSized = size_t(1) << 20;

struct KeptBlock {
    unsigned char* block;
    size_t bytes;
};

struct Pool {
    std::mutex mutex;
    std::deque<KeptBlock> kept; // oldest first
    size_t keptBytes = 0;
    size_t limit = 0;
};

Pool& ThePool() {
    static Pool* pool = new Pool(); // bitmaps may be released by code run at exit
    return *pool;
}

void Release(unsigned char* block) {
    delete[] block;
}

// Drops the oldest kept blocks until at most `limit` bytes are kept; they
// are freed once the lock is let go.
std::deque<KeptBlock> TrimTo(Pool& pool, size_t limit) {
    std::deque<KeptBlock> dropped;
    while (pool.keptBytes > limit && !pool.kept.empty()) {
        dropped.push_back(pool.kept.front());
        pool.keptBytes -= pool.kept.front().bytes;
        pool.kept.pop_front();
    }
    return dropped;
}

} // namespace

unsigned char* TakePixelBlock(size_t bytes) {
    if (bytes >= kFrameSized) {
        Pool& pool = ThePool();
        unsigned char* reused = nullptr;
        {
            std::lock_guard lock(pool.mutex);
            // The block released last is the one most likely still in the caches.
            for (auto it = pool.kept.rbegin(); it != pool.kept.rend(); ++it) {
                if (it->bytes == bytes) {
                    reused = it->block;
                    pool.keptBytes -= bytes;
                    pool.kept.erase(std::next(it).base());
                    break;
                }
            }
        }
        if (reused != nullptr) {
            std::memset(reused, 0, bytes);
            return reused;
        }
    }
    return new (std::nothrow) unsigned char[bytes]();
}

void PixelBlockRelease::operator()(unsigned char* block) const {
    if (block == nullptr) {
        return;
    }
    if (bytes >= kFrameSized) {
        Pool& pool = ThePool();
        std::deque<KeptBlock> dropped;
        {
            std::lock_guard lock(pool.mutex);
            if (bytes <= pool.limit) {
                pool.kept.push_back({block, bytes});
                pool.keptBytes += bytes;
                block = nullptr;
                dropped = TrimTo(pool, pool.limit);
            }
        }
        for (const KeptBlock& k : dropped) {
            Release(k.block);
        }
    }
    if (block != nullptr) {
        Release(block);
    }
}

void KeepFramePixels(size_t bytes) {
    Pool& pool = ThePool();
    std::deque<KeptBlock> dropped;
    {
        std::lock_guard lock(pool.mutex);
        pool.limit = bytes;
        dropped = TrimTo(pool, bytes);
    }
    for (const KeptBlock& k : dropped) {
        Release(k.block);
    }
}

size_t KeptFramePixels() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    return pool.keptBytes;
}
