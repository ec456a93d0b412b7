// One `tempomark render`: frames from files or made in memory, through the
// scene's filters, into files.
#pragma once

#include "app/DisplayTransform.h"
#include "app/FrameIO.h"
#include "app/FramePattern.h"
#include "app/FramePipeline.h"
#include "app/JobResources.h"
#include "app/MovieCodec.h"
#include "app/Scene.h"

#include "host/ImageFilter.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tempomark {

struct RenderOptions {
    std::string input;  // pattern or movie; empty: synthetic frames of width x height
    std::string output; // pattern or movie
    std::shared_ptr<FrameSource> source; // opened from input (see OpenSource); null: synthetic
    std::vector<int> frames;
    int jobFirstFrame = 0, jobLastFrame = 0; // the scene's range, which the filters see
    int frameRate = 30;
    int rateNum = 0, rateDen = 1;    // a movie output's rate exactly; 0: frameRate
    int width = 1920, height = 1080; // synthetic frames
    int workers = 1;                 // -j: the threads the job keeps busy
    bool fitWorkersToMemory = false; // fewer frames at once when their memory would not fit
    int framesAtOnce = 0;            // --frames-at-once: the most frames decoded or encoded at once
    int renderLanes = 0;             // --render-threads: the most lanes; 0: one a chain given
    bool verbose = false;            // say what the job chose
    int encoderThreads = 0; // a movie encoder's own threads; 0: its own choice for the machine
    bool overwrite = false;
    std::set<int> replace; // frames whose existing output is incomplete: written over
    bool keepGoing = false;
    // The part of a multi-part input the filters stamp; empty: the first in colour.
    std::string part;
    std::string compression; // the outputs' compression; empty: chosen to keep every value
    bool strict = false;     // refuse a frame that would lose values instead of warning
    int missingSkipped = 0;  // input frames found missing before the job and left out of frames
    bool progress = false;   // a bar on stderr
    bool quiet = false;
    const std::atomic<bool>* cancel = nullptr;
    // A movie output: its settings, the time code of its first frame and the
    // rate the time code counts at.
    MovieSettings movie;
    DisplayChoice display;
    std::string movieTimecode;
    int timecodeRate = 0;
    // Called on the thread of the frame's render lane (lanes[lane]), in the
    // lane's frame order, just before its filters see the frame (in
    // display-window form: see DisplayWindow.h), with the size of its display
    // window. Lanes run at once: what the hook shares between them it guards.
    std::function<void(size_t lane, int frame, const Frame& f, int width, int height)>
        beforeFilters;
};

// A movie (by its extension) or an image pattern as a job's frames.
std::shared_ptr<FrameSource> OpenSource(const std::string& input, int threads, std::string& error,
                                        const ReadOptions& reading = {});

// Whether the output is a movie: by its extension.
bool IsMovieOutput(const std::string& output);

struct RenderResult {
    int exitCode = 0;
    PipelineStats stats;
    JobResources resources; // what the job chose
};

// What is wrong with the job as asked, before anything is looked at: its
// patterns and its compression. Empty when nothing is; otherwise the reason.
std::string CheckRenderOptions(const RenderOptions& o);

// Checks that could stop the job before any frame is touched: patterns, output
// names that would replace inputs or each other, outputs that exist, frames
// too large for memory. Makes missing output folders. An empty result means
// go; otherwise the reason.
std::string CheckRenderPlan(const RenderOptions& o);

// The job's input frames that are not on disk, in the job's order, from one
// listing of the input folder (so that a list of millions costs little).
std::vector<int> MissingInputFrames(const RenderOptions& o);

// Frames as people read them: "3, 7-9, 12" (the first few runs, then how many more).
std::string FrameRuns(std::vector<int> frames);

// The folders the job writes into, each once.
std::vector<std::string> OutputFolders(const RenderOptions& o);

// Removes from the output folders the hidden temporaries that ended processes
// of this machine left; returns what there is to say about it.
std::vector<std::string> ClearStaleTemporaries(const RenderOptions& o);

// The most memory one frame may take while the job holds as many as it can.
uint64_t FrameMemoryLimit(int workers);
// How the job's frames are read: its part, and its frames' memory limit.
ReadOptions ReadingOf(const RenderOptions& o);

// A resumed job (render --skip-existing): the frames whose outputs are complete
// are dropped from o.frames, and those whose output exists but is incomplete
// stay and may be written over. The hidden temporaries of the frames still to
// render are removed when the process that wrote them is no longer running on
// this machine. Returns the frames dropped and those redone.
struct ResumePlan {
    std::vector<int> complete;
    std::vector<std::pair<int, std::string>> redo; // frame and why its output is incomplete
    int temporariesRemoved = 0;
};
ResumePlan SkipCompleteOutputs(RenderOptions& o);

// Runs the job. Each lane is a chain of filters the host made alike (from the
// same scene); every frame is stamped by one lane's chain, each filter once,
// each lane's frames in frame order, with the lane's own host interface and
// job records. A second lane stamps only while the render holds the job up.
RenderResult RunRender(const RenderOptions& o, const std::vector<std::vector<ImageFilter*>>& lanes);
// One lane.
RenderResult RunRender(const RenderOptions& o, const std::vector<ImageFilter*>& filters);

// One source frame of the job: read from `source`, or made (the synthetic
// clip) when there is none. False and the reason when it cannot be read.
bool LoadJobFrame(const RenderOptions& o, FrameSource* source, int frame, Frame& f,
                  std::string& error);
// Runs every filter over one frame as the job does: the host's time at the
// frame, the frame in display-window form (DisplayWindow.h) and o.beforeFilters,
// each filter with its own job record (infos, one a filter, which the
// filters keep pointing to).
void RenderJobFrame(const RenderOptions& o, const std::vector<ImageFilter*>& filters,
                    std::vector<ImageFilterInfo>& infos, int frame, Frame& f);

// Frames of a pattern found on disk, ascending: the range when none is given.
std::vector<int> FindFrames(const FramePattern& pattern);

} // namespace tempomark
