// The two builds' frames of the stamp cases, pixel for pixel.
#pragma once

#include "winhost/StampCases.h"

#include <string>
#include <vector>

namespace stamphost {

struct FrameVerdict {
    std::string name;
    bool agrees = false;
    // Why Wine's own answers disagree for this case; the case is then
    // reported, not failed.
    const char* listedReason = nullptr;
    int differingPixels = 0;
    size_t differingBytes = 0; // of the frames' own pixel storage
    std::string detail;        // the first difference, or why the frames could not be read
    std::string picture;       // the diff picture written for a disagreement
};

// Compares LINUX_DIR/NAME and WINDOWS_DIR/NAME (.pam and .raw, as stamphost
// writes them) for every case; for each case that does not agree writes
// DIFF_DIR/NAME.png: the Linux stamp, the Windows stamp, and the differing
// pixels (red: only Linux drew there; green: only Windows; yellow: both,
// differently).
std::vector<FrameVerdict> CompareFrames(const std::vector<StampCase>& cases,
                                        const std::string& linuxDir, const std::string& windowsDir,
                                        const std::string& diffDir);

} // namespace stamphost
