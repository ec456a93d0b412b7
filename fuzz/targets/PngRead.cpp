// A PNG frame as `tempomark render` reads it: the library reads the header,
// the host's reader the pixels of a plain file, the library anything else.
// Where the host's reader takes a file, the library must read the very same
// values from it; where a frame is refused, it is with a reason.
//
// Input: the file's bytes.
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzTargets.h"

#include "app/FrameFile.h"
#include "app/ImageIO.h"
#include "app/PngReader.h"

#include <OpenImageIO/imageio.h>

#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace fuzz::png_read {

namespace {

// The bytes as a file of their own, held in memory only.
struct MemoryFile {
    MemoryFile(const uint8_t* data, size_t size) : fd(memfd_create("fuzz.png", MFD_CLOEXEC)) {
        if (fd >= 0 && size > 0 && write(fd, data, size) != ssize_t(size)) {
            Fail("could not hold the input in a file");
        }
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    ~MemoryFile() {
        if (fd >= 0) {
            close(fd);
        }
    }
    int fd;
    std::string path;
};

} // namespace

int FuzzOne(const uint8_t* data, size_t size) {
    static const bool configured = [] {
        tempomark::ConfigureImageLibrary();
        return true;
    }();
    (void)configured;
    const MemoryFile memory(data, size);
    if (memory.fd < 0) {
        Fail("memfd_create failed");
    }
    std::string error;
    // Small frames only: the header may claim anything, and the fuzzer's
    // memory is bounded.
    tempomark::ReadOptions options;
    options.memoryLimit = uint64_t(64) << 20;
    tempomark::Frame frame;
    if (!tempomark::ReadFrame(memory.path, frame, error, options) && error.empty()) {
        Fail("a PNG was refused without a reason");
    }

    // The library is opened on its own only where the frame read opens it:
    // on a file whose chunks all lie within it (its PNG reader leaks its
    // error text when it reads past the end).
    const std::unique_ptr<tempomark::FrameFile> file =
        tempomark::FrameFile::Open(memory.path, error);
    if (!file || !tempomark::CheckFileLength(*file, "png").empty()) {
        return 0;
    }
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = OIIO::ImageInput::open(memory.path, &config);
    if (!in || in->format_name() != std::string("png")) {
        return 0;
    }
    const OIIO::ImageSpec& header = tempomark::HeaderOf(*in);
    if (header.width < 1 || header.height < 1 || header.image_bytes() > (size_t(16) << 20)) {
        return 0;
    }
    std::vector<unsigned char> ours(header.image_bytes()), library(header.image_bytes());
    if (tempomark::ReadPngPixels(*file, header, ours.data())) {
        if (!in->read_image(0, 0, 0, header.nchannels, OIIO::TypeUnknown, library.data()) ||
            in->has_error()) {
            Fail("the host read a PNG the library refuses");
        }
        if (ours != library) {
            Fail("the host and the library read different values from one PNG");
        }
    }
    return 0;
}

} // namespace fuzz::png_read
