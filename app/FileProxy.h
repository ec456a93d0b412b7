// Image files read through a buffer of a megabyte. PNG's and DPX's codecs in
// the image library ask for a few kilobytes at a time, and the library's own
// file proxy makes each of those a system call: thousands a frame. Through
// this one a frame is a few dozen.
#pragma once

#include <OpenImageIO/filesystem.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tempomark {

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

} // namespace tempomark
