#include "app/FileProxy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

bool WriteAt(int fd, const unsigned char* in, size_t size, int64_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t r = ::pwrite(fd, in + done, size - done, off_t(offset) + off_t(done));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            if (r == 0) {
                errno = EIO;
            }
            return false;
        }
        done += size_t(r);
    }
    return true;
}

} // namespace

BufferedFileProxy::BufferedFileProxy(const std::string& path, Mode mode) : IOProxy(path, mode) {
    const int flags = mode == Read ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        Fail("cannot open");
        m_mode = Closed;
        return;
    }
    if (mode == Read) {
        struct stat st;
        if (::fstat(fd, &st) == 0) {
            fileSize = int64_t(st.st_size);
        }
    }
}

BufferedFileProxy::~BufferedFileProxy() {
    Finish();
}

void BufferedFileProxy::Fail(const char* what) {
    if (!failed) {
        error(std::string(what) + " " + m_filename + ": " + std::strerror(errno));
    }
    failed = true;
}

bool BufferedFileProxy::Flush() {
    if (mode() != Write || held == 0) {
        return !failed;
    }
    if (!failed && !WriteAt(fd, buffer.data(), held, start)) {
        Fail("cannot write");
    }
    held = 0;
    return !failed;
}

void BufferedFileProxy::flush() const {
    // The library's flush is const; what it flushes is this proxy's own buffer.
    const_cast<BufferedFileProxy*>(this)->Flush();
}

bool BufferedFileProxy::Finish() {
    if (fd < 0) {
        return !failed;
    }
    Flush();
    if (::close(fd) != 0 && mode() == Write) {
        Fail("cannot write");
    }
    fd = -1;
    return !failed;
}

size_t BufferedFileProxy::read(void* buf, size_t size) {
    if (fd < 0 || mode() != Read) {
        return 0;
    }
    auto* out = static_cast<unsigned char*>(buf);
    size_t done = 0;
    while (done < size && m_pos < fileSize) {
        if (held > 0 && m_pos >= start && m_pos < start + int64_t(held)) {
            const size_t from = size_t(m_pos - start);
            const size_t n = std::min(size - done, held - from);
            std::memcpy(out + done, buffer.data() + from, n);
            done += n;
            m_pos += int64_t(n);
            continue;
        }
        if (size - done >= kBuffer) {
            // A large read goes straight into the caller's memory.
            const size_t n = ReadAt(fd, out + done, size - done, m_pos);
            done += n;
            m_pos += int64_t(n);
            break;
        }
        buffer.resize(kBuffer);
        held = ReadAt(fd, buffer.data(), kBuffer, m_pos);
        start = m_pos;
        if (held == 0) {
            break;
        }
    }
    return done;
}

size_t BufferedFileProxy::pread(void* buf, size_t size, int64_t offset) {
    if (fd < 0 || mode() != Read || offset < 0) {
        return 0;
    }
    return ReadAt(fd, static_cast<unsigned char*>(buf), size, offset);
}

size_t BufferedFileProxy::write(const void* buf, size_t size) {
    if (fd < 0 || mode() != Write || failed) {
        return 0;
    }
    const auto* in = static_cast<const unsigned char*>(buf);
    if (held > 0 && (m_pos != start + int64_t(held) || held + size > kBuffer)) {
        if (!Flush()) {
            return 0;
        }
    }
    if (size >= kBuffer) {
        if (!WriteAt(fd, in, size, m_pos)) {
            Fail("cannot write");
            return 0;
        }
    } else {
        if (held == 0) {
            start = m_pos;
            buffer.resize(kBuffer);
        }
        std::memcpy(buffer.data() + held, in, size);
        held += size;
    }
    m_pos += int64_t(size);
    fileSize = std::max(fileSize, m_pos);
    return size;
}

size_t BufferedFileProxy::pwrite(const void* buf, size_t size, int64_t offset) {
    if (fd < 0 || mode() != Write || offset < 0 || !Flush()) {
        return 0;
    }
    if (!WriteAt(fd, static_cast<const unsigned char*>(buf), size, offset)) {
        Fail("cannot write");
        return 0;
    }
    fileSize = std::max(fileSize, offset + int64_t(size));
    return size;
}

size_t BufferedFileProxy::size() const {
    return size_t(std::max(fileSize, start + int64_t(held)));
}

} // namespace tempomark
