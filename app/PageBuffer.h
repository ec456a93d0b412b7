// Large scratch buffers straight from the system. Every thread allocates from
// one heap that keeps what it is given back (hostsdk/HostProcess.cpp), which
// suits frames' pixel blocks, reused at one size; the PNG codec's whole-frame
// buffers come in other sizes and would leave gaps between them there. These
// are mapped when made and handed back whole when they go, in huge pages
// where the system offers them.
#pragma once

#include <cstddef>
#include <sys/mman.h>

namespace tempomark {

class PageBuffer {
public:
    explicit PageBuffer(size_t bytes) : size(bytes) {
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            data = static_cast<unsigned char*>(p);
            madvise(p, size, MADV_HUGEPAGE);
        }
    }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    ~PageBuffer() { Release(); }

    // Null when the system had no room.
    unsigned char* get() const { return data; }
    void Release() {
        if (data != nullptr) {
            munmap(data, size);
            data = nullptr;
        }
    }

private:
    size_t size;
    unsigned char* data = nullptr;
};

} // namespace tempomark
