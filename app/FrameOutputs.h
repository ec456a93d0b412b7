// What a frame's output on disk is worth to a job that resumes: outputs are
// renamed into place only when whole, so one that exists and opens is done.
#pragma once

#include "app/FramePattern.h"

#include <string>
#include <vector>

namespace tempomark {

enum class OutputState { Missing, Complete, Incomplete };

struct OutputCheck {
    OutputState state = OutputState::Missing;
    std::string why; // for Incomplete: "zero-length", "not a regular file", the reader's reason
};

// Complete: a regular file of one byte or more whose header the image library
// reads (format known, a sane size). The pixels are not decoded: a file that
// got its name by our rename was written whole.
OutputCheck CheckOutput(const std::string& path);

struct OutputCount {
    std::vector<int> complete, missing;
    std::vector<std::pair<int, std::string>> incomplete; // frame and why
};

// The state of every frame's output under pattern.
OutputCount CountOutputs(const FramePattern& pattern, const std::vector<int>& frames);

} // namespace tempomark
