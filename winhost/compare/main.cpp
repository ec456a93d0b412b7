// stampcompare: the Linux build's frames and metrics against the Windows
// build's, as run under Wine.
//   stampcompare frames LINUX_DIR WINDOWS_DIR DIFF_DIR
//   stampcompare metrics LINUX_LISTING WINDOWS_LISTING
//   stampcompare dialogs LINUX_LISTING WINDOWS_LISTING
// Frames must agree pixel for pixel (and byte for byte in the frame's own
// pixel type); for each frame that does not, DIFF_DIR/NAME.png shows the two
// stamps and the pixels that differ.
#include "winhost/compare/FrameComparison.h"
#include "winhost/compare/ListingComparison.h"
#include "winhost/StampCases.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace stamphost;

namespace {

// Turns two builds' results into a printed report and an exit code. main picks the mode from the
// first argument: frames go through CompareFrames, while both kinds of listing go through
// ReportListings, which parses the two files, compares them and sorts the disagreements into
// listed and failing. A listed difference is shown but does not fail the run. The exit code is 0
// when nothing unlisted differs, 1 when something does, and 2 for wrong arguments or a listing
// that cannot be opened.
int ReportFrames(const std::string& linuxDir, const std::string& windowsDir,
                 const std::string& diffDir) {
    int agree = 0, listed = 0, failed = 0;
    const std::vector<FrameVerdict> verdicts =
        CompareFrames(StampCases(), linuxDir, windowsDir, diffDir);
    // Looks a frame up by name among the verdicts. A name with no verdict counts as not agreeing,
    // so a missing companion frame can never excuse a difference.
    auto agrees = [&](const std::string& name) {
        for (const FrameVerdict& v : verdicts) {
            if (v.name == name) {
                return v.agrees;
            }
        }
        return false;
    };
    for (const FrameVerdict& v : verdicts) {
        if (v.agrees) {
            ++agree;
            if (v.listedReason != nullptr) {
                std::printf("note %s: listed, yet the frames agree\n", v.name.c_str());
            }
            continue;
        }
        // A listed reason alone is not enough. The frame's companion, named with kTextOnlySuffix,
        // must agree, which pins the difference on the box. Pixels must differ too: a frame that
        // disagrees with 0 differing pixels, for instance in its stored bytes alone, still fails.
        const bool isListed =
            v.listedReason != nullptr && v.differingPixels > 0 && agrees(v.name + kTextOnlySuffix);
        std::printf("%s %s: %d pixels differ, %s; %zu bytes of the stored frame differ; see %s\n",
                    isListed ? "LISTED" : "FAIL", v.name.c_str(), v.differingPixels,
                    v.detail.c_str(), v.differingBytes, v.picture.c_str());
        if (isListed) {
            std::printf("       %s\n       Without the box, %s%s agrees.\n", v.listedReason,
                        v.name.c_str(), kTextOnlySuffix);
            ++listed;
        } else {
            ++failed;
        }
    }
    std::printf("%d frames agree, %d differ as listed, %d differ\n", agree, listed, failed);
    return failed == 0 ? 0 : 1;
}

// Only a failed open returns false, leaving listing as it was. A file that opens but is empty is
// not an error here.
bool ReadListing(const std::string& path, Listing& listing) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "stampcompare: cannot read %s\n", path.c_str());
        return false;
    }
    listing = ParseListing(in);
    return true;
}

// Prints every disagreement; the listed ones say why, and only the others fail.
int ReportListings(const std::string& linuxPath, const std::string& windowsPath,
                   const std::string& reportedOnly, bool metricSweep) {
    Listing linux, windows;
    if (!ReadListing(linuxPath, linux) || !ReadListing(windowsPath, windows)) {
        return 2;
    }
    // Shows the fields that CompareListings will skip, so they can still be read in the report.
    // The loop follows the Windows listing, so a field found only on the Linux side is not
    // printed.
    for (const auto& [key, fields] : windows) {
        // With an empty suffix every key would match, hence the first test. The size test keeps
        // the unsigned subtraction from wrapping: for "ab/base" and "/base" it is 7 - 5 = 2, and
        // the compare starts at the slash.
        if (!reportedOnly.empty() && key.size() >= reportedOnly.size() &&
            key.compare(key.size() - reportedOnly.size(), reportedOnly.size(), reportedOnly) == 0) {
            for (const auto& [field, value] : fields) {
                // The lookup adds an empty entry for a key the Linux listing lacks, so end() below
                // belongs to the same map and the value prints as "(none)".
                const auto ours = linux[key].find(field);
                std::printf("%s %s: Linux %s, Windows %s (reported, not compared)\n", key.c_str(),
                            field.c_str(),
                            ours == linux[key].end() ? "(none)" : ours->second.c_str(),
                            value.c_str());
            }
        }
    }
    std::vector<Disagreement> found = CompareListings(linux, windows, reportedOnly);
    // Marking has to come before the tally below, which tells listed from failing by listedReason
    // alone.
    if (metricSweep) {
        MarkWineSelfDisagreements(windows, found);
        MarkOnePixelFixedPitchAdvances(found);
    }
    std::map<std::string, int> failing;
    // Keyed by the pointer, not the text: disagreements are counted together when they carry the
    // same reason constant.
    std::map<const char*, int> listed;
    for (const Disagreement& d : found) {
        if (d.listedReason != nullptr) {
            ++listed[d.listedReason];
            continue;
        }
        std::printf("%s %s: Linux %s, Windows %s\n", d.key.c_str(), d.field.c_str(),
                    d.linux.c_str(), d.windows.c_str());
        ++failing[d.field];
    }
    // Each disagreement was counted either as listed or as failing, so the listed total is what
    // remains: 10 found with 4 failing leaves 6 listed.
    size_t failures = 0;
    for (const auto& entry : failing) {
        failures += size_t(entry.second);
    }
    std::printf("%zu keys, %zu disagreements, %zu of them listed\n", linux.size(), found.size(),
                found.size() - failures);
    for (const auto& [reason, n] : listed) {
        std::printf("  listed %d: %s\n", n, reason);
    }
    for (const auto& [field, n] : failing) {
        std::printf("  %s: %d\n", field.c_str(), n);
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The size is tested first, so args[0] is not read when there are no arguments.
    if (args.size() == 4 && args[0] == "frames") {
        return ReportFrames(args[1], args[2], args[3]);
    }
    if (args.size() == 3 && args[0] == "metrics") {
        return ReportListings(args[1], args[2], "", true);
    }
    // Base units are what each system makes of the dialogs' font; the layout
    // must agree in dialog units whatever they are.
    if (args.size() == 3 && args[0] == "dialogs") {
        return ReportListings(args[1], args[2], "/base", false);
    }
    std::fputs("usage: stampcompare frames LINUX_DIR WINDOWS_DIR DIFF_DIR\n"
               "       stampcompare metrics LINUX_LISTING WINDOWS_LISTING\n"
               "       stampcompare dialogs LINUX_LISTING WINDOWS_LISTING\n",
               stderr);
    return 2;
}
