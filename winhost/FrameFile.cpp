/*
 * Saves a frame as a 16-bit PAM picture plus a dump of its storage, and loads such a picture back.
 * WriteFrame builds both files whole in memory before WriteAll puts them on disk. ReadPicture
 * takes the file in through ReadBytes, then checks the header and the exact pixel length before it
 * touches the caller's picture. Its header pattern follows the field order WriteFrame prints, so
 * the two must change together.
 */
#include "winhost/FrameFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace stamphost {

namespace {

// A unique_ptr skips its deleter when null, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
        return false;
    }
    // Buffered bytes may reach the disk only at fclose, so its result counts as part of the write.
    // Releasing first keeps the deleter from closing the file twice.
    return std::fclose(f.release()) == 0;
}

} // namespace

bool WriteFrame(const std::string& path, const Bitmap& frame) {
    const BitmapStorage* s = frame.Storage();
    if (s == nullptr) {
        return false;
    }
    const int w = s->Width(), h = s->Height();
    char header[128];
    const int headerLength = std::snprintf(
        header, sizeof header,
        "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n", w, h);
    std::vector<uint8_t> pam(header, header + headerLength);
    std::vector<BMM_Color_64> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        s->GetPixels(0, y, w, row.data());
        for (const BMM_Color_64& p : row) {
            for (WORD v : {p.r, p.g, p.b, p.a}) {
                pam.push_back(uint8_t(v >> 8)); // PAM samples are big-endian
                pam.push_back(uint8_t(v));
            }
        }
    }
    const std::vector<uint8_t> raw(s->Data(), s->Data() + s->BytesPerRow() * size_t(h));
    // The raw file is tried only after the picture was written, and a failure there leaves the
    // picture on disk.
    return WriteAll(path + ".pam", pam) && WriteAll(path + ".raw", raw);
}

bool ReadBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    bytes.clear();
    uint8_t chunk[65536];
    size_t n;
    // A count of zero means either end of file or an error; ferror below tells them apart.
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (std::ferror(f.get())) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool ReadPicture(const std::string& pamPath, FramePicture& picture, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadBytes(pamPath, bytes, error)) {
        return false;
    }
    static const char kEnd[] = "ENDHDR\n";
    // The 7 leaves out the array's closing NUL, which the file does not contain.
    const auto end = std::search(bytes.begin(), bytes.end(), kEnd, kEnd + 7);
    if (end == bytes.end()) {
        error = pamPath + " is not a PAM file";
        return false;
    }
    // A string copy gives sscanf a terminator and keeps it out of the pixel bytes.
    const std::string header(bytes.begin(), end);
    int w = 0, h = 0, depth = 0, maxval = 0;
    const char* at = header.c_str();
    if (std::sscanf(at, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL %d", &w, &h, &depth, &maxval) !=
            4 ||
        depth != 4 || maxval != 65535 || w <= 0 || h <= 0 || w > 65535 || h > 65535) {
        error = pamPath + " is not a 16-bit RGBA PAM file as the host writes them";
        return false;
    }
    const size_t offset = size_t(end - bytes.begin()) + 7;
    const size_t needed = size_t(w) * size_t(h) * 8;
    // Four 2-byte samples make 8 bytes a pixel, so a 2 by 2 picture needs exactly 32; extra bytes
    // are refused as well as missing ones.
    if (bytes.size() - offset != needed) {
        error = pamPath + " holds " + std::to_string(bytes.size() - offset) +
                " bytes of pixels, not " + std::to_string(needed);
        return false;
    }
    picture.width = w;
    picture.height = h;
    picture.pixels.resize(size_t(w) * size_t(h));
    const uint8_t* p = bytes.data() + offset;
    for (BMM_Color_64& px : picture.pixels) {
        WORD v[4];
        for (WORD& c : v) {
            // High byte first, undoing WriteFrame: 12 34 becomes 0x1234.
            c = WORD(p[0] << 8 | p[1]);
            p += 2;
        }
        px = BMM_Color_64{v[0], v[1], v[2], v[3]};
    }
    return true;
}

} // namespace stamphost
