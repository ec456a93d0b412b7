/*
 * Puts a memory buffer between IOProxy calls and a file. BufferedReader holds one window of the
 * file and refills it when a small read falls outside; BufferedWriter collects bytes that follow
 * one another and hands them to the TemporaryFile when a write breaks the sequence or does not
 * fit. In both, start is the file offset of the first buffered byte, and a mutex guards the
 * buffer.
 */
#include "app/FileProxy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tempomark {

namespace {

// The whole of size at offset, through short reads and interruptions; less
// only at the end of the file or on an error.
size_t ReadAt(int fd, unsigned char* out, size_t size, int64_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t r = ::pread(fd, out + done, size - done, off_t(offset) + off_t(done));
        // A signal can interrupt the call before any data arrives; the same range is then asked
        // for again.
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

// Each pass copies what the window holds or refills it at offset, so a read across the window's
// end takes its first part from the old window and the rest from the next.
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
        // The window stays as it is here and remains valid for later small reads.
        if (size - done >= kFileBufferBytes) {
            // A large read goes straight into the caller's memory.
            done += ReadAt(fd, out + done, size - done, offset);
            break;
        }
        buffer.resize(kFileBufferBytes);
        held = ReadAt(fd, buffer.data(), kFileBufferBytes, offset);
        start = offset;
        // Nothing came although fileSize promised more; without this exit the loop would repeat
        // the same read forever.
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

BufferedWriter::BufferedWriter(TemporaryFile& temp, const std::string& name)
    : IOProxy(name, Write), file(temp) {
    buffer.reserve(kFileBufferBytes);
}

// The caller holds the mutex. The buffer is emptied even when the write fails, but ok then stays
// false, so later calls report the loss.
bool BufferedWriter::FlushLocked() {
    if (!buffer.empty()) {
        ok = file.WriteAt(buffer.data(), buffer.size(), uint64_t(start)) && ok;
        start += int64_t(buffer.size());
        buffer.clear();
    }
    return ok && !file.Failed();
}

bool BufferedWriter::Flush() {
    std::lock_guard lock(mutex);
    return FlushLocked();
}

void BufferedWriter::flush() const {
    const_cast<BufferedWriter*>(this)->Flush();
}

void BufferedWriter::close() {
    Flush();
    m_mode = Closed;
}

size_t BufferedWriter::pwrite(const void* buf, size_t size, int64_t offset) {
    if (offset < 0) {
        return 0;
    }
    const auto* bytes = static_cast<const unsigned char*>(buf);
    std::lock_guard lock(mutex);
    // The furthest end written so far: after 100 bytes at 0, rewriting 8 bytes at 4 leaves it at
    // 100.
    fileSize = std::max(fileSize, offset + int64_t(size));
    // What follows the buffered bytes joins them while there is room.
    if (offset == start + int64_t(buffer.size()) && buffer.size() + size <= kFileBufferBytes) {
        buffer.insert(buffer.end(), bytes, bytes + size);
        return ok ? size : 0;
    }
    if (!FlushLocked()) {
        return 0;
    }
    if (size >= kFileBufferBytes) {
        ok = file.WriteAt(bytes, size, uint64_t(offset)) && ok;
        // The buffer is empty now, so start moves past the direct write and the next write in
        // sequence can be buffered.
        start = offset + int64_t(size);
    } else {
        start = offset;
        buffer.assign(bytes, bytes + size);
    }
    return ok ? size : 0;
}

size_t BufferedWriter::write(const void* buf, size_t size) {
    const size_t n = pwrite(buf, size, m_pos);
    m_pos += int64_t(n);
    return n;
}

size_t BufferedWriter::pread(void* buf, size_t size, int64_t offset) {
    std::lock_guard lock(mutex);
    // The read goes to the file itself and would miss bytes still in the buffer, so they are
    // written out first.
    if (offset < 0 || !FlushLocked()) {
        return 0;
    }
    return ReadAt(file.Descriptor(), static_cast<unsigned char*>(buf), size, offset);
}

size_t BufferedWriter::read(void* buf, size_t size) {
    const size_t n = pread(buf, size, m_pos);
    m_pos += int64_t(n);
    return n;
}

} // namespace tempomark
