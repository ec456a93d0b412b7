// What a job takes of the machine: as many workers as threads while their
// frames fit in half the free memory, else fewer with the library's pools
// given the rest; and a budget of 2N+2 frames' worth that counts each frame
// with the buffers its format needs.
#include "app/JobResources.h"

#include <gtest/gtest.h>

using namespace tempomark;

namespace {

constexpr uint64_t kGiB = uint64_t(1) << 30;

ResourceRequest Request(int threads, bool fit, uint64_t available, const char* in = "png",
                        const char* out = "png") {
    ResourceRequest r;
    r.threads = threads;
    r.fitToMemory = fit;
    r.available = available;
    r.frame = FrameShape{3840, 2160, PixelType::UInt16, 3, in, ""};
    r.inputFormat = in;
    r.outputFormat = out;
    return r;
}

} // namespace

TEST(JobResources, WorkersFitTheFreeMemoryUnlessTheirNumberIsGiven) {
    const size_t frame = 3840 * 2160 * 6; // 49.8 MB
    struct Case {
        int threads;
        bool fit;
        uint64_t available;
        int workers, libraryThreads;
    } cases[] = {
        {15, true, 64 * kGiB, 15, 1}, // plenty: a frame a worker, the library on each worker
        {15, true, 1 * kGiB, 4, 15},  // 2N+2 frames of 50 MB in half a gigabyte: 4 workers
        {15, false, 1 * kGiB, 15, 1}, // -j given: as asked
        {15, true, 1, 1, 15},         // no room at all: one at a time
    };
    for (const Case& c : cases) {
        const JobResources j = PlanResources(Request(c.threads, c.fit, c.available));
        EXPECT_EQ(j.workers, c.workers) << c.available;
        EXPECT_EQ(j.libraryThreads, c.libraryThreads) << c.available;
        EXPECT_EQ(j.frameBytes, frame);
        EXPECT_LE(j.renderLanes, j.workers);
        // The frames' worth the README promises, less what the pipeline leaves for the heap.
        EXPECT_LE(j.memory.budget, FramesHeld(j.workers) * frame);
        EXPECT_GE(j.memory.budget, FramesHeld(j.workers) * frame * 9 / 10);
        EXPECT_EQ(j.memory.laneCost, size_t(3840) * 2160 * 8);
        EXPECT_EQ(j.Describe().find("would not fit") != std::string::npos, c.workers < c.threads)
            << j.Describe();
    }
}

TEST(JobResources, AFrameCountsWithTheBuffersItsFormatsNeed) {
    // A frame's pixels, and beside them while it is read or written the buffers for that.
    const auto cost = [](const char* in, const char* out) {
        const JobResources j = PlanResources(Request(4, false, 64 * kGiB, in, out));
        EXPECT_EQ(j.memory.frameCost, j.frameBytes);
        return j.memory.frameCost + j.memory.ioCost;
    };
    const size_t frame = 3840 * 2160 * 6;
    // Files are written through a small buffer; the DPX writer holds a frame
    // of its own, PNG's reader the filtered rows, its writer those and the
    // compressed stream; a format not measured is taken at its worst.
    EXPECT_LT(cost("dpx", "tiff"), frame + frame / 5);
    EXPECT_GE(cost("dpx", "png"), 3 * frame);
    EXPECT_GE(cost("png", "tiff"), 2 * frame);
    EXPECT_LT(cost("png", "tiff"), 2 * frame + frame / 10);
    EXPECT_LT(cost("png", "png"), 3 * frame + frame / 10);
    EXPECT_GE(cost("png", "dpx"), 2 * frame);
    EXPECT_GE(cost("png", "sgi"), 2 * frame);
}

// The pictures that wait for a movie's encoder are a fixed part beside the
// frames in flight: they leave the frames' budget whole and count where the
// workers are fitted to the memory.
TEST(JobResources, AMoviesWaitingPicturesAreAFixedPart) {
    const size_t frame = 3840 * 2160 * 6;
    ResourceRequest movie = Request(15, true, 1 * kGiB, "png", "");
    movie.movieOut = true;
    const JobResources m = PlanResources(movie);
    const JobResources still = PlanResources(Request(15, true, 1 * kGiB));
    EXPECT_EQ(m.memory.budget, FramesHeld(m.workers) * frame / 10 * 9);
    EXPECT_LT(m.workers, still.workers);
}
