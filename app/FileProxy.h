// Image files read and written through a buffer of a megabyte. The image
// library's codecs ask for a few kilobytes at a time (a PNG's or a DPX's),
// and its own file proxy makes each of those a system call: thousands a
// frame. Through this one a frame is a few dozen.
#pragma once

#include <OpenImageIO/filesystem.h>

#include <string>
#include <vector>

namespace tempomark {

class BufferedFileProxy final : public OIIO::Filesystem::IOProxy {
public:
    // Opens path for reading, or creates it (truncated) for writing; opened()
    // says whether that worked, error() why not.
    BufferedFileProxy(const std::string& path, Mode mode);
    BufferedFileProxy(const BufferedFileProxy&) = delete;
    BufferedFileProxy& operator=(const BufferedFileProxy&) = delete;
    ~BufferedFileProxy() override;

    const char* proxytype() const override { return "buffered"; }
    // Writes what is buffered and closes the file; false (and error()) when
    // anything written did not reach it.
    bool Finish();
    void close() override { Finish(); }
    bool opened() const override { return fd >= 0; }
    size_t read(void* buf, size_t size) override;
    size_t write(const void* buf, size_t size) override;
    size_t pread(void* buf, size_t size, int64_t offset) override;
    size_t pwrite(const void* buf, size_t size, int64_t offset) override;
    size_t size() const override;
    void flush() const override;

private:
    bool Flush();
    void Fail(const char* what);

    int fd = -1;
    int64_t fileSize = 0;
    bool failed = false;
    // Reading: bytes [start, start + held) of the file; writing: bytes that
    // belong at start and are not yet written.
    std::vector<unsigned char> buffer;
    int64_t start = 0;
    size_t held = 0;
};

} // namespace tempomark
