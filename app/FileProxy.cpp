#include "app/FileProxy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tempomark {

namespace {

constexpr size_t kBuffer = size_t(1) << 20;

// The whole of size at offset, through short reads and interruptions; less
// only at the end of the file or on an error.
size_t ReadAt(int fd, unsigned char* out, size_t size, int64_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t r = ::pread(fd, out + done, size - done, off_t(offset) + off_t(done));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            break;
        }
        done += size_t(r);
    }
    return done;
}

} // namespace

BufferedReader::BufferedReader(int openFd, uint64_t size, const std::string& name)
    : IOProxy(name, Read), fd(openFd), fileSize(int64_t(size)) {}

size_t BufferedReader::ReadBuffered(unsigned char* out, size_t size, int64_t offset) {
    std::lock_guard lock(mutex);
    size_t done = 0;
    while (done < size && offset < fileSize) {
        if (held > 0 && offset >= start && offset < start + int64_t(held)) {
            const size_t from = size_t(offset - start);
            const size_t n = std::min(size - done, held - from);
            std::memcpy(out + done, buffer.data() + from, n);
            done += n;
            offset += int64_t(n);
            continue;
        }
        if (size - done >= kBuffer) {
            // A large read goes straight into the caller's memory.
            done += ReadAt(fd, out + done, size - done, offset);
            break;
        }
        buffer.resize(kBuffer);
        held = ReadAt(fd, buffer.data(), kBuffer, offset);
        start = offset;
        if (held == 0) {
            break;
        }
    }
    return done;
}

size_t BufferedReader::read(void* buf, size_t size) {
    const size_t n = ReadBuffered(static_cast<unsigned char*>(buf), size, m_pos);
    m_pos += int64_t(n);
    return n;
}

size_t BufferedReader::pread(void* buf, size_t size, int64_t offset) {
    return offset < 0 ? 0 : ReadBuffered(static_cast<unsigned char*>(buf), size, offset);
}

} // namespace tempomark
