// Frame files as untrusted input: opened only when they are regular files,
// and measured against what their headers promise before anything is decoded
// or allocated.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace tempomark {

// A frame file open for reading. A FIFO, a device, a socket or a folder is
// refused at once, so that no read waits for a writer that never comes or
// for data that never ends.
class FrameFile {
public:
    static std::unique_ptr<FrameFile> Open(const std::string& path, std::string& error);
    ~FrameFile();
    FrameFile(const FrameFile&) = delete;
    FrameFile& operator=(const FrameFile&) = delete;

    uint64_t Size() const { return size; }
    FILE* Stream() const { return stream; }
    // Reads count bytes at offset; false when the file holds fewer.
    bool ReadAt(uint64_t offset, void* into, size_t count) const;

private:
    FrameFile() = default;
    int fd = -1;
    FILE* stream = nullptr;
    uint64_t size = 0;
};

// Whether the file is as long as its header says its pixels are: for DPX (the
// image elements' data), PNG (every chunk up to IEND) and other uncompressed
// layouts. Empty when it is, or when the format promises nothing checkable;
// otherwise the reason, naming the sizes.
std::string CheckFileLength(const FrameFile& file, const std::string& formatName);

// The most pixel bytes a file of this format and compression can unpack per
// file byte, with room to spare; 0 when the codec has no useful bound.
double MaxExpansion(const std::string& formatName, const std::string& compression);

// The memory this process may use: the machine's, or less when a control
// group limits it.
uint64_t AvailableMemory();

// Bytes as people read them: "3.7 GB", "512 KB", "71 bytes".
std::string ByteCount(uint64_t bytes);

} // namespace tempomark
