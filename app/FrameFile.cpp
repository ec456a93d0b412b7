/*
 * Opens an image as an ordinary file descriptor and measures it against its own header before a
 * decoder sees it. Open settles the file's type and records its size once; ReadAt, both format
 * checks and their error texts all work from that recorded size. CheckFileLength picks a check by
 * format name and returns an empty string both for a file that passes and for one it cannot judge.
 * The remaining functions stand alone: how far a compression can expand, how much memory there is,
 * and a byte count as text.
 */
#include "app/FrameFile.h"

#include "app/FileProxy.h"
#include "app/PngFormat.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tempomark {

namespace {

std::string SystemReason(int error) {
    return std::strerror(error);
}

// Each byte is widened before its shift, since a plain byte becomes a signed int and 0x80 or more
// shifted by 24 would overflow it. The bytes 00 00 20 00 give 8192 big-endian and 2097152
// little-endian.
uint32_t Word32(const unsigned char* p, bool bigEndian) {
    return bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

uint32_t Word16(const unsigned char* p, bool bigEndian) {
    return bigEndian ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0];
}

std::string TooShort(const FrameFile& file, uint64_t needed, const std::string& what) {
    return "the file is cut short: " + what + " needs " + std::to_string(needed) +
           " bytes, the file has " + std::to_string(file.Size());
}

// Components a pixel of a DPX image element carries, by its descriptor; 0 when unknown.
double DpxComponents(unsigned descriptor) {
    switch (descriptor) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 8:
        return 1;
    case 50:
    case 102:
        return 3;
    case 51:
    case 52:
    case 103:
        return 4;
    case 100:
        return 2; // CbYCrY: two components a pixel on average
    case 101:
        return 3;
    default:
        // Descriptors 150 to 156 mean 2 to 8 components: 150 gives 150 - 148 = 2.
        return descriptor >= 150 && descriptor <= 156 ? descriptor - 148 : 0;
    }
}

// The least each DPX image element's data can take; the file must hold it all.
std::string CheckDpx(const FrameFile& file) {
    std::array<unsigned char, 1664> h{};
    if (!file.ReadAt(0, h.data(), 852)) {
        return TooShort(file, 852, "the DPX header");
    }
    // The magic number also tells the byte order: in reading order it is big-endian, reversed it
    // is little-endian. Every later field is decoded by this flag.
    const bool big = std::memcmp(h.data(), "SDPX", 4) == 0;
    if (!big && std::memcmp(h.data(), "XPDS", 4) != 0) {
        return "";
    }
    const uint32_t imageOffset = Word32(&h[4], big);
    const uint32_t elements = Word16(&h[770], big);
    const uint64_t width = Word32(&h[772], big), height = Word32(&h[776], big);
    // The count must be tested before the read it sizes, or the read could run past h. Eight
    // elements need 780 + 8 * 72 = 1356 of its 1664 bytes.
    if (elements > 8 || !file.ReadAt(0, h.data(), 780 + 72 * size_t(elements))) {
        return "";
    }
    for (uint32_t e = 0; e < elements; ++e) {
        const unsigned char* el = &h[780 + 72 * e];
        const double components = DpxComponents(el[20]);
        const unsigned bits = el[23];
        const uint32_t packing = Word16(&el[24], big), encoding = Word16(&el[26], big);
        uint64_t offset = Word32(&el[28], big);
        // Zero or all ones means that the element gives no offset of its own, so the one for the
        // whole image applies.
        if (offset == 0 || offset == 0xFFFFFFFFu) {
            offset = imageOffset;
        }
        if (components == 0 || encoding != 0) {
            continue; // run-length coded or unknown: the reader checks it
        }
        // In doubles, because two 32-bit sizes times 8 components can pass 64 bits; an integer
        // would wrap to a small number and let a short file through.
        const double samples = double(width) * double(height) * components;
        double bytes;
        // At 1920x1080 with three components there are 6220800 samples: 8294400 bytes for packed
        // 10-bit, 12441600 for padded 12-bit, 7776000 for 10-bit without padding. Line padding is
        // not counted, so the result stays a lower bound.
        if (bits == 10 && packing != 0) {
            bytes = samples / 3 * 4; // three samples a 32-bit word
        } else if (bits == 12 && packing != 0) {
            bytes = samples * 2;
        } else {
            bytes = samples * bits / 8;
        }
        const double needed = double(offset) + bytes;
        if (needed > double(file.Size())) {
            return TooShort(file, uint64_t(needed),
                            std::to_string(width) + "x" + std::to_string(height) + " pixels of " +
                                std::to_string(bits) + "-bit DPX data from byte " +
                                std::to_string(offset));
        }
    }
    return "";
}

// Walks the chunks to IEND: a file cut anywhere is found before the decoder
// runs off its end (whose error path in the image library leaks its message).
std::string CheckPng(const FrameFile& file) {
    unsigned char signature[8];
    if (!file.ReadAt(0, signature, 8) || std::memcmp(signature, kPngSignature, 8) != 0) {
        return "";
    }
    // A chunk header every 8 KB or so: read through a buffer, not a system call each.
    BufferedReader headers(fileno(file.Stream()), file.Size(), "");
    uint64_t at = 8;
    for (;;) {
        unsigned char chunk[8];
        // at never exceeds the file size here, as next was compared with it before the last step.
        if (at + 8 > file.Size() || headers.pread(chunk, 8, int64_t(at)) != 8) {
            return "the file is cut short: it ends after " + std::to_string(file.Size()) +
                   " bytes, before its IEND chunk";
        }
        const uint64_t length = Word32(chunk, true);
        const std::string type(reinterpret_cast<const char*>(chunk + 4), 4);
        // A chunk is 4 bytes of length, 4 of type, the data and a 4-byte checksum. An IHDR of 13
        // bytes at byte 8 puts the next chunk at 33. The sum is 64-bit, so a huge length cannot
        // wrap, and at grows by at least 12 a turn, which ends the loop.
        const uint64_t next = at + 12 + length;
        if (next > file.Size()) {
            return TooShort(file, next, "its " + type + " chunk at byte " + std::to_string(at));
        }
        // Tested after the size, so the IEND chunk itself must be whole too.
        if (type == "IEND") {
            return "";
        }
        at = next;
    }
}

} // namespace

std::unique_ptr<FrameFile> FrameFile::Open(const std::string& path, std::string& error) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT ? "no such file" : SystemReason(errno);
        return nullptr;
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the answer holds for this file even if the name
    // is replaced meanwhile.
    if (fstat(fd, &st) != 0) {
        error = SystemReason(errno);
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode)    ? "it is a folder, not an image"
                : S_ISFIFO(st.st_mode) ? "it is a FIFO, not an image file"
                : S_ISSOCK(st.st_mode) ? "it is a socket, not an image file"
                                       : "it is a device, not an image file";
        ::close(fd);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        // The reason is taken before close, which may change errno.
        error = SystemReason(errno);
        ::close(fd);
        return nullptr;
    }
    // On success the stream owns fd, and closing the stream closes both. On failure fd is still
    // ours to close.
    FILE* stream = fdopen(fd, "rb");
    if (stream == nullptr) {
        error = SystemReason(errno);
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<FrameFile> file(new FrameFile());
    file->fd = fd;
    file->stream = stream;
    file->size = uint64_t(st.st_size);
    return file;
}

FrameFile::~FrameFile() {
    if (stream != nullptr) {
        std::fclose(stream); // closes fd too
    }
}

bool FrameFile::ReadAt(uint64_t offset, void* into, size_t count) const {
    // Written as a subtraction because offset + count could overflow; the first test keeps size -
    // offset from wrapping. With a size of 100, 20 bytes at 90 are refused, as only 10 remain.
    if (offset > size || count > size - offset) {
        return false;
    }
    auto* p = static_cast<unsigned char*>(into);
    while (count > 0) {
        // pread leaves the descriptor's position alone, so the stream sharing it is not disturbed.
        // It may return less than asked, hence the loop; 0 means that the file has shrunk since
        // Open.
        const ssize_t n = pread(fd, p, count, off_t(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        p += n;
        count -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

std::string CheckFileLength(const FrameFile& file, const std::string& formatName) {
    if (formatName == "dpx") {
        return CheckDpx(file);
    }
    if (formatName == "png") {
        return CheckPng(file);
    }
    return "";
}

// Anything after a colon, such as a quality, is dropped: "zip:5" is looked up as "zip". A name
// without a colon is kept whole.
double MaxExpansion(const std::string& formatName, const std::string& compression) {
    // Deflate unpacks at most 1032 bytes a byte; run lengths of 128 from two
    // bytes give 64; LZW with 12-bit codes stays under 1400.
    const std::string c = compression.substr(0, compression.find(':'));
    if (formatName == "png") {
        return 1100;
    }
    if (formatName == "dpx" || formatName == "cineon" || formatName == "pnm") {
        return 1.01;
    }
    if (formatName == "openexr") {
        if (c == "none") {
            return 1.01;
        }
        if (c == "rle") {
            return 130;
        }
        if (c == "zip" || c == "zips") {
            return 1100;
        }
        if (c == "b44") {
            return 2.5;
        }
        if (c == "b44a") {
            return 11;
        }
        return 0; // piz, pxr24, dwaa, dwab: no bound worth checking
    }
    if (formatName == "tiff") {
        if (c == "none" || c.empty()) {
            return 1.01;
        }
        if (c == "packbits") {
            return 130;
        }
        if (c == "zip" || c == "deflate") {
            return 1100;
        }
        if (c == "lzw") {
            return 1400;
        }
    }
    // Unlisted formats, and TIFF compressions not named above, end here with no bound.
    return 0;
}

// Assumes 4 GB when the system does not tell its page count or page size.
uint64_t AvailableMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    uint64_t memory =
        pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : uint64_t(1) << 32;
    std::ifstream limit("/sys/fs/cgroup/memory.max");
    uint64_t cap = 0;
    // Without a limit the file holds the word "max", which fails to parse as a number, so the
    // machine's own figure stands, as it does when the file is absent.
    if (limit >> cap && cap > 0) {
        memory = std::min(memory, cap);
    }
    return memory;
}

std::string ByteCount(uint64_t bytes) {
    if (bytes < 1024) {
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    }
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double v = double(bytes) / 1024;
    int u = 0;
    // Stopping at 3 keeps u inside units; larger amounts stay in TB. 1536 bytes become "1.5 KB"
    // and 524288 become "512 KB".
    while (v >= 1024 && u < 3) {
        v /= 1024;
        ++u;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, v < 10 ? "%.1f %s" : "%.0f %s", v, units[u]);
    return buf;
}

} // namespace tempomark
