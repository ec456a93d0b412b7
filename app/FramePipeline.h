// The render job's frame pipeline: frames are decoded, rendered and encoded
// on a pool of workers. The filters render the frames in order: each frame
// goes to one of the job's render lanes (filter instances that the host made
// alike), each lane renders one frame at a time, its frames in frame order.
// A second lane opens only while frames wait for the render and a worker
// would otherwise be idle, so a job that the render does not hold up renders
// on one lane. What the frames in flight hold stays within a memory budget.
#pragma once

#include "app/ImageIO.h"

#include <atomic>
#include <cstddef>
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
    int lanesOpened = 1;      // render lanes the job opened
    int lanesUsed = 0;        // of them, those that rendered a frame
    size_t mostInFlight = 0;  // the most frames held at once
    size_t mostHeld = 0;      // with a budget: the most its frames and lanes held at once
    std::vector<FrameFailure> failures;
};

// Frames a pipeline with this many workers holds at once, at most.
inline size_t FramesHeld(int workers) {
    return 2 * size_t(workers < 1 ? 1 : workers) + 2;
}

// What the frames in flight may hold, in bytes. With no budget the pipeline
// counts frames: at most FramesHeld(workers), lanes open as they are wanted.
struct PipelineMemory {
    size_t budget = 0;    // for everything below together
    size_t frameCost = 0; // a frame in flight: its pixels
    size_t ioCost = 0;    // beside them, while a frame is read or written: the buffers for it
    size_t laneCost = 0;  // an open render lane: the filters' working copy of a frame
};

struct Pipeline {
    std::vector<int> frames; // rendered in this order
    int workers = 1;
    int renderLanes = 1; // the most lanes that may render at once
    // Lanes open from the start, as far as the memory allows; more open only
    // while frames wait for the render and the render takes more of the job's
    // time than the open lanes can give it.
    int lanesAtStart = 1;
    bool writeInOrder = false; // hand frames to encode in frame order (a movie)
    bool keepGoing = false;    // skip a frame that cannot be read instead of stopping
    PipelineMemory memory;
    // Called on workers, any number at once.
    std::function<bool(int frame, Frame& out, std::string& error)> decode;
    std::function<bool(int frame, const Frame& in, std::string& error)> encode;
    // Called on workers: one call at a time for each lane, each lane's frames
    // in frame order, and the frames of all lanes claimed in frame order.
    std::function<bool(int lane, int frame, Frame& frame_, std::string& error)> render;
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
