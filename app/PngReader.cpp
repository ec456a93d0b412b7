#include "app/PngReader.h"

#include "app/PngFormat.h"
#include "app/PngScratch.h"

#include <libdeflate.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace tempomark {

namespace {

uint32_t Big32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool Is(const unsigned char* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

// Undoes one row's filter in place; above is the row above unfiltered (zeros
// for the first). False for a filter PNG has not.
bool Unfilter(int filter, unsigned char* x, const unsigned char* above, size_t n, size_t bpp) {
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (size_t i = bpp; i < n; ++i) {
            x[i] = static_cast<unsigned char>(x[i] + x[i - bpp]);
        }
        return true;
    case 2:
        for (size_t i = 0; i < n; ++i) {
            x[i] = static_cast<unsigned char>(x[i] + above[i]);
        }
        return true;
    case 3:
        for (size_t i = 0; i < n && i < bpp; ++i) {
            x[i] = static_cast<unsigned char>(x[i] + (above[i] >> 1));
        }
        for (size_t i = bpp; i < n; ++i) {
            x[i] = static_cast<unsigned char>(x[i] + ((x[i - bpp] + above[i]) >> 1));
        }
        return true;
    case 4:
        for (size_t i = 0; i < n && i < bpp; ++i) {
            x[i] = static_cast<unsigned char>(x[i] + above[i]);
        }
        for (size_t i = bpp; i < n; ++i) {
            x[i] = static_cast<unsigned char>(x[i] +
                                              PaethPredictor(x[i - bpp], above[i], above[i - bpp]));
        }
        return true;
    default:
        return false;
    }
}

} // namespace

bool ReadPngPixels(const FrameFile& file, const OIIO::ImageSpec& header, unsigned char* into) {
    if (header.width < 1 || header.height < 1 || header.nchannels < 1 || header.nchannels > 4 ||
        !header.channelformats.empty() ||
        (header.format != OIIO::TypeDesc::UINT8 && header.format != OIIO::TypeDesc::UINT16)) {
        return false;
    }
    if (header.width > 65535 || header.height > 65535) {
        return false;
    }
    const size_t sample = header.format.size();
    const size_t bpp = sample * size_t(header.nchannels);
    const size_t rowBytes = bpp * size_t(header.width);
    const size_t height = size_t(header.height);
    const size_t frameBytes = rowBytes * height;
    // The file is read into the frame's pixels and inflated from there into
    // the filtered rows; a larger one (rows that did not compress, and
    // metadata besides) is left to the library, which streams through it.
    if (file.Size() < 8 + 25 + 12 || file.Size() > frameBytes) {
        return false;
    }
    // Nor can a file hold more rows than deflate's longest matches make of it.
    if ((frameBytes + height) / 1032 > file.Size()) {
        return false;
    }
    const size_t size = size_t(file.Size());
    const size_t filteredBytes = (rowBytes + 1) * height;
    std::unique_ptr<unsigned char[]> scratch(
        new (std::nothrow) unsigned char[PngBlockBytes(frameBytes, height)]);
    if (!scratch || !file.ReadAt(0, into, size)) {
        return false;
    }
    unsigned char* const data = into;
    unsigned char* const filtered = scratch.get();
    const unsigned char* ihdr = data + 8;
    if (std::memcmp(data, kPngSignature, 8) != 0 || Big32(ihdr) != 13 || !Is(ihdr + 4, "IHDR")) {
        return false;
    }
    const unsigned char* h = ihdr + 8;
    if (Big32(h) != uint32_t(header.width) || Big32(h + 4) != uint32_t(header.height) ||
        h[8] != sample * 8 || h[9] != PngColourType(header.nchannels) || h[10] != 0 || h[11] != 0 ||
        h[12] != 0) {
        return false;
    }

    // Every chunk's checksum; the image data gathered to the front of the
    // buffer as it goes, in place. Only the end may follow the image data.
    size_t idat = 0;
    bool inData = false, ended = false;
    for (size_t at = 8; !ended;) {
        if (at + 12 > size) {
            return false;
        }
        const uint32_t n = Big32(data + at);
        if (n > 0x7FFFFFFFu || n > size - at - 12) {
            return false;
        }
        const unsigned char* type = data + at + 4;
        if (Big32(data + at + 8 + n) != uint32_t(libdeflate_crc32(0, type, size_t(n) + 4))) {
            return false;
        }
        if (Is(type, "IHDR") && at == 8) {
            // read above
        } else if (Is(type, "IDAT")) {
            inData = true;
            std::memmove(data + idat, data + at + 8, n);
            idat += n;
        } else if (Is(type, "IEND")) {
            ended = true;
        } else if (inData || Is(type, "PLTE") || Is(type, "tRNS") || !(type[0] & 0x20)) {
            // Something after the data, a palette or transparency, or a
            // critical chunk this reader does not know.
            return false;
        }
        at += 12 + size_t(n);
    }
    if (idat == 0) {
        return false;
    }

    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (d == nullptr) {
        return false;
    }
    // Exactly the rows and not a byte more, with the stream's own checksum right.
    const libdeflate_result r =
        libdeflate_zlib_decompress(d, data, idat, filtered, filteredBytes, nullptr);
    libdeflate_free_decompressor(d);
    if (r != LIBDEFLATE_SUCCESS) {
        return false;
    }

    std::unique_ptr<unsigned char[]> zeros(new (std::nothrow) unsigned char[rowBytes]());
    if (!zeros) {
        return false;
    }
    const unsigned char* above = zeros.get();
    const bool swap = sample == 2 && std::endian::native == std::endian::little;
    // Each row goes out as soon as it is unfiltered, while it is in the cache
    // (after a bad filter the library's read writes the whole frame again).
    for (size_t y = 0; y < height; ++y) {
        unsigned char* const filterByte = filtered + y * (rowBytes + 1);
        const unsigned char* row = filterByte + 1;
        if (!Unfilter(filterByte[0], filterByte + 1, above, rowBytes, bpp)) {
            return false;
        }
        above = row;
        unsigned char* out = into + y * rowBytes;
        if (swap) {
            for (size_t i = 0; i < rowBytes; i += 2) {
                out[i] = row[i + 1];
                out[i + 1] = row[i];
            }
        } else {
            std::memcpy(out, row, rowBytes);
        }
    }
    return true;
}

} // namespace tempomark
