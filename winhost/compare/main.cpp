// stampcompare: the Linux build's frames and metrics against the Windows
// build's, as run under Wine.
//   stampcompare frames LINUX_DIR WINDOWS_DIR DIFF_DIR
//   stampcompare metrics LINUX_LISTING WINDOWS_LISTING
//   stampcompare dialogs LINUX_LISTING WINDOWS_LISTING
// Frames must agree pixel for pixel (and byte for byte in the frame's own
// pixel type); for each frame that does not, DIFF_DIR/NAME.png shows the two
// stamps and the pixels that differ.
#include "winhost/FrameFile.h"
#include "winhost/StampCases.h"
#include "winhost/StampHost.h"

#include <OpenImageIO/imageio.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace stamphost;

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
    return Rgb{uint8_t(p.r >> 8), uint8_t(p.g >> 8), uint8_t(p.b >> 8)};
}

bool WriteDiffPicture(const std::string& path, const FramePicture& linux,
                      const FramePicture& windows, const FramePicture& start) {
    const int w = linux.width, h = linux.height;
    const int scale = w * 3 <= 900 ? 3 : w * 2 <= 1400 ? 2 : 1;
    const int gap = 4;
    const int pw = w * scale, ph = (h * 3 + 2 * gap) * scale;
    std::vector<uint8_t> rgb(size_t(pw) * ph * 3, 64);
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
            const Rgb d = same ? Rgb{uint8_t(a.r / 4), uint8_t(a.g / 4), uint8_t(a.b / 4)}
                          : inLinux && !inWindows ? Rgb{255, 40, 40}
                          : !inLinux && inWindows ? Rgb{40, 255, 40}
                                                  : Rgb{255, 255, 0};
            put(2, x, y, d);
        }
    }
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
    if (!out) {
        return false;
    }
    const OIIO::ImageSpec spec(pw, ph, 3, OIIO::TypeDesc::UINT8);
    return out->open(path, spec) && out->write_image(OIIO::TypeDesc::UINT8, rgb.data()) &&
           out->close();
}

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

int CompareFrames(const std::string& linuxDir, const std::string& windowsDir,
                  const std::string& diffDir) {
    std::filesystem::create_directories(diffDir);
    int failed = 0, listed = 0, same = 0;
    for (const StampCase& c : StampCases()) {
        std::string error;
        FramePicture a, b;
        std::vector<uint8_t> rawA, rawB;
        if (!ReadPicture(linuxDir + "/" + c.name + ".pam", a, error) ||
            !ReadPicture(windowsDir + "/" + c.name + ".pam", b, error) ||
            !ReadBytes(linuxDir + "/" + c.name + ".raw", rawA, error) ||
            !ReadBytes(windowsDir + "/" + c.name + ".raw", rawB, error)) {
            std::printf("FAIL %s: %s\n", c.name.c_str(), error.c_str());
            ++failed;
            continue;
        }
        if (a.width != b.width || a.height != b.height) {
            std::printf("FAIL %s: %dx%d on Linux, %dx%d on Windows\n", c.name.c_str(), a.width,
                        a.height, b.width, b.height);
            ++failed;
            continue;
        }
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                const size_t i = size_t(y) * a.width + x;
                if (!(a.pixels[i] == b.pixels[i]) && differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
        size_t rawDiffering = rawA.size() == rawB.size() ? 0 : std::max(rawA.size(), rawB.size());
        for (size_t i = 0; rawA.size() == rawB.size() && i < rawA.size(); ++i) {
            rawDiffering += rawA[i] != rawB[i];
        }
        if (differing == 0 && rawDiffering == 0) {
            ++same;
            continue;
        }
        const std::string picture = diffDir + "/" + c.name + ".png";
        WriteDiffPicture(picture, a, b, StartingPicture(c));
        std::printf("FAIL %s: %d pixels differ", c.name.c_str(), differing);
        if (differing > 0) {
            const BMM_Color_64 p = a.pixels[size_t(firstY) * a.width + firstX];
            const BMM_Color_64 q = b.pixels[size_t(firstY) * a.width + firstX];
            std::printf(", the first at (%d, %d): Linux %04X %04X %04X %04X, Windows %04X %04X "
                        "%04X %04X",
                        firstX, firstY, p.r, p.g, p.b, p.a, q.r, q.g, q.b, q.a);
        }
        std::printf("; %zu bytes of the stored frame differ; see %s\n", rawDiffering,
                    picture.c_str());
        ++failed;
    }
    std::printf("%d frames agree, %d listed, %d differ\n", same, listed, failed);
    return failed == 0 ? 0 : 1;
}

// "KEY field=value ..." lines by key.
using Listing = std::map<std::string, std::map<std::string, std::string>>;

bool ReadListing(const std::string& path, Listing& listing) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "stampcompare: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back(); // a Windows program's text output
        }
        std::istringstream words(line);
        std::string key, field;
        words >> key;
        auto& fields = listing[key];
        while (words >> field) {
            const size_t eq = field.find('=');
            fields[field.substr(0, eq)] = eq == std::string::npos ? "" : field.substr(eq + 1);
        }
    }
    return true;
}

// Keys whose fields are reported side by side and not compared.
bool ReportedOnly(const std::string& key, const std::string& suffix) {
    return !suffix.empty() && key.size() >= suffix.size() &&
           key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int CompareListings(const std::string& linuxPath, const std::string& windowsPath,
                    const std::string& reportedOnly) {
    Listing a, b;
    if (!ReadListing(linuxPath, a) || !ReadListing(windowsPath, b)) {
        return 2;
    }
    std::map<std::string, int> byField;
    int differing = 0;
    for (const auto& [key, fields] : a) {
        const auto other = b.find(key);
        if (other == b.end()) {
            std::printf("%s: only on Linux\n", key.c_str());
            ++differing;
            continue;
        }
        for (const auto& [field, value] : fields) {
            const auto v = other->second.find(field);
            const std::string windows = v == other->second.end() ? "(none)" : v->second;
            if (ReportedOnly(key, reportedOnly)) {
                std::printf("%s %s: Linux %s, Windows %s (reported, not compared)\n", key.c_str(),
                            field.c_str(), value.c_str(), windows.c_str());
            } else if (windows != value) {
                std::printf("%s %s: Linux %s, Windows %s\n", key.c_str(), field.c_str(),
                            value.c_str(), windows.c_str());
                ++byField[field];
                ++differing;
            }
        }
    }
    for (const auto& [key, fields] : b) {
        if (!a.count(key)) {
            std::printf("%s: only on Windows\n", key.c_str());
            ++differing;
        }
    }
    std::printf("%zu keys, %d disagreements\n", a.size(), differing);
    for (const auto& [field, n] : byField) {
        std::printf("  %s: %d\n", field.c_str(), n);
    }
    return differing == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "frames") {
        return CompareFrames(args[1], args[2], args[3]);
    }
    if (args.size() == 3 && args[0] == "metrics") {
        return CompareListings(args[1], args[2], "");
    }
    // Base units are what each system makes of the dialogs' font; the layout
    // must agree in dialog units whatever they are.
    if (args.size() == 3 && args[0] == "dialogs") {
        return CompareListings(args[1], args[2], "/base");
    }
    std::fputs("usage: stampcompare frames LINUX_DIR WINDOWS_DIR DIFF_DIR\n"
               "       stampcompare metrics LINUX_LISTING WINDOWS_LISTING\n"
               "       stampcompare dialogs LINUX_LISTING WINDOWS_LISTING\n",
               stderr);
    return 2;
}
