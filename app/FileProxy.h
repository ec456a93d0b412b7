// Image files read and written through a buffer of a megabyte. PNG's and
// DPX's codecs in the image library ask for a few kilobytes at a time, and
// the library's own file proxy makes each of those a system call: thousands a
// frame. Through these a frame is a few dozen.
#pragma once

#include "app/AtomicFile.h"

#include <OpenImageIO/filesystem.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tempomark {

// The buffer each reads and writes through.
constexpr size_t kFileBufferBytes = size_t(1) << 20;

class BufferedReader final : public OIIO::Filesystem::IOProxy {
public:
    // Reads a file already open (fd, of size bytes), which stays the caller's.
    BufferedReader(int fd, uint64_t size, const std::string& name);
    BufferedReader(const BufferedReader&) = delete;
    BufferedReader& operator=(const BufferedReader&) = delete;

    const char* proxytype() const override { return "buffered"; }
    size_t read(void* buf, size_t size) override;
    // May run beside other preads, as the library's proxies allow.
    size_t pread(void* buf, size_t size, int64_t offset) override;
    size_t size() const override { return size_t(fileSize); }

private:
    size_t ReadBuffered(unsigned char* out, size_t size, int64_t offset);

    int fd;
    int64_t fileSize;
    std::mutex mutex;
    std::vector<unsigned char> buffer; // bytes [start, start + held) of the file
    int64_t start = 0;
    size_t held = 0;
};

// Writes into a temporary file at any offset, every write checked (a writer
// in the library may not look at what a write returns): once one fails, every
// later one fails too, and Failed() says so.
class BufferedWriter final : public OIIO::Filesystem::IOProxy {
public:
    BufferedWriter(TemporaryFile& file, const std::string& name);
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;

    const char* proxytype() const override { return "buffered"; }
    void close() override;
    size_t write(const void* buf, size_t size) override;
    size_t pwrite(const void* buf, size_t size, int64_t offset) override;
    size_t read(void* buf, size_t size) override;
    size_t pread(void* buf, size_t size, int64_t offset) override;
    size_t size() const override { return size_t(fileSize); }
    void flush() const override;
    // Writes what is buffered; false when any write failed.
    bool Flush();

private:
    bool FlushLocked();

    TemporaryFile& file;
    int64_t fileSize = 0;
    std::mutex mutex;
    std::vector<unsigned char> buffer; // bytes from start on, not yet written
    int64_t start = 0;
    bool ok = true;
};

} // namespace tempomark
