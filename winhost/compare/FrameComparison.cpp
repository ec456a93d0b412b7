/*
 * Reads the frames that the two builds wrote for each case, compares them and draws a picture of
 * each disagreement. A case is judged twice: by its 16-bit pixels, which also give the position of
 * the first difference, and by the bytes of the frame's own storage. The starting pattern is
 * computed again from the case, so the picture can tell stamped pixels from untouched ones. A
 * frame that cannot be read, or a pair of different sizes, becomes a verdict with a reason and
 * does not stop the run.
 */
#include "winhost/compare/FrameComparison.h"

#include "winhost/FrameFile.h"
#include "winhost/StampHost.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace stamphost {

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The stamp as a person looks for it: pixels the filter changed in their
// colour, the untouched pattern black.
Rgb Shown(const BMM_Color_64& p, const BMM_Color_64& start) {
    if (p == start) {
        return Rgb{0, 0, 0};
    }
    // Keeps the high byte of each 16-bit channel: 0x30C0 is shown as 0x30.
    return Rgb{uint8_t(p.r >> 8), uint8_t(p.g >> 8), uint8_t(p.b >> 8)};
}

// Stacks three bands: the Linux stamp, the Windows stamp and their differences. The loops and
// indices follow the Linux picture's size for all three inputs. Returns false when the file cannot
// be created or written.
bool WriteDiffPicture(const std::string& path, const FramePicture& linux,
                      const FramePicture& windows, const FramePicture& start) {
    const int w = linux.width, h = linux.height;
    // Small frames are enlarged so that single pixels can be seen: width 200 is tripled to 600,
    // while width 720 stays as it is, since twice that is 1440 and over the limit.
    const int scale = w * 3 <= 900 ? 3 : w * 2 <= 1400 ? 2 : 1;
    const int gap = 4;
    // For a frame of 200 by 56 this gives 600 by (168 + 8) * 3 = 528. The gaps between the bands
    // keep the grey of the initial fill.
    const int pw = w * scale, ph = (h * 3 + 2 * gap) * scale;
    std::vector<uint8_t> rgb(size_t(pw) * ph * 3, 64);
    // Writes one frame pixel as a square of scale by scale. With height 56, band 2 begins at row
    // 120 before scaling, which is row 360 of the picture.
    auto put = [&](int band, int x, int y, Rgb c) {
        for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
                const size_t at =
                    (size_t((band * (h + gap) + y) * scale + dy) * pw + size_t(x * scale + dx)) * 3;
                rgb[at] = c.r;
                rgb[at + 1] = c.g;
                rgb[at + 2] = c.b;
            }
        }
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const Rgb a = Shown(linux.pixels[i], start.pixels[i]);
            const Rgb b = Shown(windows.pixels[i], start.pixels[i]);
            put(0, x, y, a);
            put(1, x, y, b);
            const bool same = linux.pixels[i] == windows.pixels[i];
            // Differences: red where only Linux changed the pixel, green where
            // only Windows did, yellow where both did, differently.
            const bool inLinux = !(linux.pixels[i] == start.pixels[i]);
            const bool inWindows = !(windows.pixels[i] == start.pixels[i]);
            // Pixels that agree are dimmed to a quarter so that the coloured ones stand out. Past
            // that test at least one side changed the pixel, so the last branch is left for both
            // having changed it.
            const Rgb d = same ? Rgb{uint8_t(a.r / 4), uint8_t(a.g / 4), uint8_t(a.b / 4)}
                          : inLinux && !inWindows ? Rgb{255, 40, 40}
                          : !inLinux && inWindows ? Rgb{40, 255, 40}
                                                  : Rgb{255, 255, 0};
            put(2, x, y, d);
        }
    }
    // OpenImageIO picks the writer from the file name's extension and returns null if it has none
    // for it.
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
    if (!out) {
        return false;
    }
    const OIIO::ImageSpec header(pw, ph, 3, OIIO::TypeDesc::UINT8);
    // The close counts too, because a writer may still have data to put out at that point.
    return out->open(path, header) && out->write_image(OIIO::TypeDesc::UINT8, rgb.data()) &&
           out->close();
}

// GetPixels hands out 16-bit colours whatever the storage type is, which makes the pattern
// comparable with the pixels read from the .pam files.
FramePicture StartingPicture(const StampCase& c) {
    const Bitmap start(PatternStorage(c));
    FramePicture p;
    p.width = c.width;
    p.height = c.height;
    p.pixels.resize(size_t(c.width) * c.height);
    for (int y = 0; y < c.height; ++y) {
        start.Storage()->GetPixels(0, y, c.width, p.pixels.data() + size_t(y) * c.width);
    }
    return p;
}

} // namespace

// Returns one verdict per case, in the order of the cases. The directory for the pictures is
// created first, and a failure there throws.
std::vector<FrameVerdict> CompareFrames(const std::vector<StampCase>& cases,
                                        const std::string& linuxDir, const std::string& windowsDir,
                                        const std::string& diffDir) {
    std::filesystem::create_directories(diffDir);
    std::vector<FrameVerdict> verdicts;
    for (const StampCase& c : cases) {
        FrameVerdict v;
        v.name = c.name;
        // Copied whether or not the frames agree; it has no influence on the agrees flag, so the
        // caller has to weigh the two.
        v.listedReason = c.wineDisagrees;
        std::string error;
        FramePicture a, b;
        std::vector<uint8_t> rawA, rawB;
        // Reading stops at the first file that fails, so the error names that one. The verdict
        // keeps agrees false and has no picture.
        if (!ReadPicture(linuxDir + "/" + c.name + ".pam", a, error) ||
            !ReadPicture(windowsDir + "/" + c.name + ".pam", b, error) ||
            !ReadBytes(linuxDir + "/" + c.name + ".raw", rawA, error) ||
            !ReadBytes(windowsDir + "/" + c.name + ".raw", rawB, error)) {
            v.detail = error;
            verdicts.push_back(std::move(v));
            continue;
        }
        // Pixels of frames with different sizes cannot be paired, so such a case gets neither
        // counts nor a picture.
        if (a.width != b.width || a.height != b.height) {
            v.detail = std::to_string(a.width) + "x" + std::to_string(a.height) + " on Linux, " +
                       std::to_string(b.width) + "x" + std::to_string(b.height) + " on Windows";
            verdicts.push_back(std::move(v));
            continue;
        }
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                const size_t i = size_t(y) * a.width + x;
                const BMM_Color_64 p = a.pixels[i], q = b.pixels[i];
                // The increment is reached only for a pixel that differs, and its old value is 0
                // just once, so the detail describes the first difference in row order.
                if (!(p == q) && v.differingPixels++ == 0) {
                    char first[160];
                    std::snprintf(first, sizeof first,
                                  "the first at (%d, %d): Linux %04X %04X %04X %04X, Windows "
                                  "%04X %04X %04X %04X",
                                  x, y, p.r, p.g, p.b, p.a, q.r, q.g, q.b, q.a);
                    v.detail = first;
                }
            }
        }
        // With different lengths the larger one is taken as the count: 100 bytes against 90 gives
        // 100.
        if (rawA.size() != rawB.size()) {
            v.differingBytes = std::max(rawA.size(), rawB.size());
        } else {
            for (size_t i = 0; i < rawA.size(); ++i) {
                v.differingBytes += rawA[i] != rawB[i];
            }
        }
        // The raw bytes matter because distinct half or float values can turn into the same 16-bit
        // value. Such a case fails with zero differing pixels and an empty detail.
        v.agrees = v.differingPixels == 0 && v.differingBytes == 0;
        if (!v.agrees) {
            v.picture = diffDir + "/" + c.name + ".png";
            if (!WriteDiffPicture(v.picture, a, b, StartingPicture(c))) {
                v.picture = "(no picture: " + v.picture + " cannot be written)";
            }
        }
        verdicts.push_back(std::move(v));
    }
    return verdicts;
}

} // namespace stamphost
