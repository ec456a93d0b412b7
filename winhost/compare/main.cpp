// stampcompare: the Linux build's frames and metrics against the Windows
// build's, as run under Wine.
//   stampcompare frames LINUX_DIR WINDOWS_DIR DIFF_DIR
//   stampcompare metrics LINUX_LISTING WINDOWS_LISTING
//   stampcompare dialogs LINUX_LISTING WINDOWS_LISTING
// Frames must agree pixel for pixel (and byte for byte in the frame's own
// pixel type); for each frame that does not, DIFF_DIR/NAME.png shows the two
// stamps and the pixels that differ.
#include "winhost/compare/FrameComparison.h"
#include "winhost/StampCases.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace stamphost;

namespace {

int ReportFrames(const std::string& linuxDir, const std::string& windowsDir,
                 const std::string& diffDir) {
    int agree = 0, listed = 0, failed = 0;
    for (const FrameVerdict& v : CompareFrames(StampCases(), linuxDir, windowsDir, diffDir)) {
        if (v.agrees) {
            ++agree;
            if (v.listedReason != nullptr) {
                std::printf("note %s: listed, yet the frames agree\n", v.name.c_str());
            }
            continue;
        }
        const bool isListed =
            v.listedReason != nullptr && !v.detail.empty() && v.differingPixels > 0;
        std::printf("%s %s: %d pixels differ, %s; %zu bytes of the stored frame differ; see %s\n",
                    isListed ? "LISTED" : "FAIL", v.name.c_str(), v.differingPixels,
                    v.detail.c_str(), v.differingBytes, v.picture.c_str());
        if (isListed) {
            std::printf("       %s\n", v.listedReason);
            ++listed;
        } else {
            ++failed;
        }
    }
    std::printf("%d frames agree, %d differ as listed, %d differ\n", agree, listed, failed);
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
        return ReportFrames(args[1], args[2], args[3]);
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
