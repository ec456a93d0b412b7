// The render job's frame pipeline: frames are decoded and encoded on a pool of
// workers while one thread, the caller's, renders them in order, as filters
// expect. At most a bounded number of frames is in memory at once.
#pragma once

#include "app/ImageIO.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace tempomark {

struct FrameFailure {
    int frame = 0;
    std::string what; // "cannot read plates/a.0003.exr: no such file"
};

struct PipelineStats {
    int written = 0;
    int skipped = 0;
    bool stopped = false;     // a failure ended the job early
    bool interrupted = false; // the cancel flag ended it
    std::vector<FrameFailure> failures;
};

// Frames a pipeline with this many workers holds at once, at most.
inline size_t FramesHeld(int workers) {
    return 2 * size_t(workers < 1 ? 1 : workers) + 2;
}

struct Pipeline {
    std::vector<int> frames; // rendered in this order
    int workers = 1;
    bool keepGoing = false; // skip a frame that cannot be read instead of stopping
    // Called on workers, any number at once.
    std::function<bool(int frame, Frame& out, std::string& error)> decode;
    std::function<bool(int frame, const Frame& in, std::string& error)> encode;
    // Called on the caller's thread, in frame order, one at a time.
    std::function<bool(int frame, Frame& frame_, std::string& error)> render;
    // Called on the caller's thread after each frame is done or skipped, and while waiting.
    std::function<void(int done, int total)> progress;
    // Called on the caller's thread as a failure becomes known.
    std::function<void(const FrameFailure&)> report;
    // Called on the caller's thread, once a frame, when a read or a write has
    // run for more than stallSeconds (0: never); it may end the process.
    double stallSeconds = 0;
    std::function<void(int frame, bool reading, double seconds)> stalled;
    const std::atomic<bool>* cancel = nullptr;
};

PipelineStats RunPipeline(const Pipeline& job);

} // namespace tempomark
