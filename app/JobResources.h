// What a render job may use of the machine: its threads, how many frames it
// decodes and encodes at once, the image library's own threads, and the
// memory its frames in flight may hold.
#pragma once

#include "app/FrameIO.h"
#include "app/FramePipeline.h"

#include <cstdint>
#include <string>

namespace tempomark {

// The bytes this process may still take: the system's available memory, or
// less where a control group limits the process (as a farm's task is).
uint64_t FreeMemory();

struct ResourceRequest {
    int threads = 1;          // -j, or every core the program may run on
    bool fitToMemory = false; // fewer workers when their frames would not fit (-j not given)
    int framesAtOnce = 0;     // --frames-at-once: the most workers; 0: as many as the threads
    int renderLanes = 0;      // --render-threads; 0: as many as the workers
    FrameShape frame;         // the job's first frame
    std::string inputFormat; // the image library's name ("openexr", "dpx", ...); "" for frames made
                             // in memory or a movie
    std::string outputFormat; // the same for the output; "" for a movie
    std::string compression;  // the output's ("zip", "dwaa", ...), when known
    bool movieOut = false;
    size_t pictureBytes = 0; // a movie's picture of a frame; 0: the most a codec takes
    uint64_t available = 0;  // memory the process may take; 0: FreeMemory()
};

struct JobResources {
    int threads = 1;        // the most threads the job keeps busy
    int workers = 1;        // frames decoded and encoded at once
    int libraryThreads = 1; // the image library's shared pools (1: every file on its worker)
    int renderLanes = 1;    // the most filter instances stamping at once
    size_t frameBytes = 0;  // a frame's pixels as stored: one frame's worth
    PipelineMemory memory;  // what the frames in flight may hold
    uint64_t available = 0;
    bool asked = false; // the workers were set by --frames-at-once
    // For -v: what was chosen and why, in one line.
    std::string Describe() const;
};

// The pixels of a frame of this shape, in bytes.
size_t FrameBytes(const FrameShape& shape);

// Workers as many as the threads, unless the frames in flight of that many
// would take more than half the memory the process may still take; then
// fewer, and the image library's pools get the threads the workers leave.
// The frames in flight hold at most FramesHeld(workers) frames' worth: their
// pixels, the library's buffers for reading and writing them and the
// filters' working copies all count; the pictures waiting for a movie's
// encoder are a fixed part beside them.
JobResources PlanResources(const ResourceRequest& request);

} // namespace tempomark
