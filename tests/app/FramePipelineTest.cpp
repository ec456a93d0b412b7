#include "app/FramePipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace tempomark;

namespace {

struct Recorder {
    std::mutex mutex;
    std::vector<int> rendered, written;
    std::map<int, std::vector<int>> byLane;
    std::atomic<int> rendering{0}, mostRendering{0};
    // Frames decoded and not yet written, and those being read or written, as
    // the job's own calls see them, and the most they held at once.
    int live = 0, io = 0;
    size_t frameCost = 0, ioCost = 0, mostHeld = 0;
    void Change(int frames, int transfers) {
        std::lock_guard lock(mutex);
        live += frames;
        io += transfers;
        mostLive = std::max(mostLive, live);
        mostHeld = std::max(mostHeld, size_t(live) * frameCost + size_t(io) * ioCost);
    }
    int mostLive = 0;
    std::chrono::microseconds renderTime{0};
};

void Raise(std::atomic<int>& most, int now) {
    int seen = most;
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
}

Pipeline Job(Recorder& r, int frames, int workers) {
    Pipeline job;
    for (int f = 0; f < frames; ++f) {
        job.frames.push_back(100 + f);
    }
    job.workers = workers;
    job.decode = [&r](int frame, Frame& out, std::string&) {
        out = MakeFrame(BitmapStorage::Create(PixelType::UInt8, 2, 2, 3));
        out.bitmap->Storage()->Data()[0] = uint8_t(frame);
        r.Change(1, 1);
        // Uneven decode times, so frames arrive out of order.
        std::this_thread::sleep_for(std::chrono::microseconds((frame * 37) % 500));
        r.Change(0, -1);
        return true;
    };
    job.render = [&r](int lane, int frame, Frame& f, std::string&) {
        Raise(r.mostRendering, ++r.rendering);
        std::this_thread::sleep_for(r.renderTime);
        {
            std::lock_guard lock(r.mutex);
            EXPECT_EQ(f.bitmap->Storage()->Data()[0], uint8_t(frame));
            r.rendered.push_back(frame);
            r.byLane[lane].push_back(frame);
        }
        --r.rendering;
        return true;
    };
    job.encode = [&r](int frame, const Frame&, std::string&) {
        r.Change(0, 1);
        std::this_thread::sleep_for(std::chrono::microseconds((frame * 53) % 300));
        {
            std::lock_guard lock(r.mutex);
            r.written.push_back(frame);
        }
        r.Change(-1, -1);
        return true;
    };
    return job;
}

} // namespace

// Reading takes the time and stamping none: every frame goes to the first
// lane, though more may open.
TEST(FramePipeline, RendersInOrderOnOneLaneWithBoundedMemory) {
    for (int workers : {1, 3, 8}) {
        Recorder r;
        Pipeline job = Job(r, 60, workers);
        job.renderLanes = 4;
        const PipelineStats s = RunPipeline(job);
        EXPECT_EQ(s.written, 60);
        EXPECT_TRUE(s.failures.empty());
        ASSERT_EQ(r.rendered.size(), 60u);
        for (int i = 0; i < 60; ++i) {
            EXPECT_EQ(r.rendered[size_t(i)], 100 + i);
        }
        EXPECT_EQ(r.mostRendering.load(), 1);
        EXPECT_EQ(r.byLane.size(), 1u);
        EXPECT_EQ(s.lanesOpened, 1);
        EXPECT_EQ(s.lanesUsed, 1);
        EXPECT_LE(r.mostLive, 2 * workers + 2) << workers;
        EXPECT_EQ(r.written.size(), 60u);
    }
}

// Reading is quick and stamping slow: frames wait for the render, so more
// lanes open, each stamping its frames in frame order, the frames claimed in
// frame order.
TEST(FramePipeline, OpensLanesWhileFramesWaitForTheRender) {
    for (bool inOrder : {false, true}) {
        Recorder r;
        Pipeline job = Job(r, 80, 6);
        job.renderLanes = 4;
        job.writeInOrder = inOrder;
        r.renderTime = std::chrono::milliseconds(2);
        // An encoder that takes frames strictly in order and lets a write
        // wait while the one before it is not in: the pipeline must hand
        // writes out in order, or every worker could end up waiting.
        std::mutex order;
        std::condition_variable turn;
        int nextIn = 100;
        bool stalled = false;
        if (inOrder) {
            job.encode = [&](int frame, const Frame&, std::string&) {
                std::unique_lock lock(order);
                if (!turn.wait_for(lock, std::chrono::seconds(10),
                                   [&] { return frame == nextIn; })) {
                    stalled = true;
                }
                ++nextIn;
                r.written.push_back(frame);
                turn.notify_all();
                return true;
            };
        }
        job.decode = [](int frame, Frame& out, std::string&) {
            out = MakeFrame(BitmapStorage::Create(PixelType::UInt8, 2, 2, 3));
            out.bitmap->Storage()->Data()[0] = uint8_t(frame);
            return true;
        };
        const PipelineStats s = RunPipeline(job);
        EXPECT_EQ(s.written, 80);
        EXPECT_GT(s.lanesOpened, 1);
        EXPECT_LE(s.lanesOpened, 4);
        EXPECT_GT(r.mostRendering.load(), 1);
        std::vector<int> all;
        for (const auto& [lane, frames] : r.byLane) {
            EXPECT_LT(lane, s.lanesOpened);
            EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end())) << lane;
            all.insert(all.end(), frames.begin(), frames.end());
        }
        std::sort(all.begin(), all.end());
        ASSERT_EQ(all.size(), 80u);
        for (int i = 0; i < 80; ++i) {
            EXPECT_EQ(all[size_t(i)], 100 + i);
        }
        EXPECT_FALSE(stalled);
        if (inOrder) {
            EXPECT_TRUE(std::is_sorted(r.written.begin(), r.written.end()));
        }
    }
}

// A job of one round: every worker reads a frame at once and all of them
// queue for the render, so lanes open before any frame has gone through.
TEST(FramePipeline, FramesQueuedForTheRenderOpenLanesInTheFirstRound) {
    Recorder r;
    Pipeline job = Job(r, 6, 6);
    job.renderLanes = 6;
    r.renderTime = std::chrono::milliseconds(20);
    const PipelineStats s = RunPipeline(job);
    EXPECT_EQ(s.written, 6);
    EXPECT_GT(s.lanesOpened, 1);
    EXPECT_GT(r.mostRendering.load(), 1);
}

// A budget in bytes: the frames in flight, the buffers of those being read
// or written and the open lanes share it; a lane only opens when its working
// copy fits beside a frame for each lane and one more being read; and one
// frame at a time goes through however small the budget.
TEST(FramePipeline, KeepsFramesAndLanesWithinTheMemoryBudget) {
    struct Case {
        PipelineMemory memory; // budget, frame, read or write, lane
        int lanes;
        size_t mostFrames;
        int mostLanes;
    } cases[] = {
        {{10, 1, 0, 0}, 1, 10, 1}, // a frame a unit: ten in flight
        {{10, 2, 0, 0}, 1, 5, 1},  // larger frames, fewer
        {{10, 1, 3, 0}, 1, 7, 1},  // a read or write holds its buffers beside the frame
        {{10, 1, 0, 2}, 3, 8, 3},  // three lanes leave four frames: one each and one being read
        {{10, 1, 1, 2}, 3, 7, 2},  // and the read's buffers: a third lane does not fit
        {{10, 1, 0, 3}, 3, 7, 2},  // a third would leave one
        {{10, 1, 0, 4}, 3, 6, 1},  // a second would leave two
        {{1, 5, 5, 5}, 2, 1, 1},   // nothing fits: one frame at a time
    };
    for (const Case& c : cases) {
        const PipelineMemory& m = c.memory;
        const std::string what = std::to_string(m.budget) + "/" + std::to_string(m.frameCost) +
                                 "/" + std::to_string(m.ioCost) + "/" + std::to_string(m.laneCost);
        Recorder r;
        r.frameCost = m.frameCost;
        r.ioCost = m.ioCost;
        Pipeline job = Job(r, 60, 8);
        job.memory = m;
        job.renderLanes = c.lanes;
        r.renderTime = std::chrono::milliseconds(1);
        const PipelineStats s = RunPipeline(job);
        EXPECT_EQ(s.written, 60) << what;
        EXPECT_LE(s.mostInFlight, c.mostFrames) << what;
        const size_t single = m.frameCost + m.ioCost + m.laneCost;
        EXPECT_LE(s.mostHeld, std::max(m.budget, single)) << what;
        // What the job's own calls saw held at once, counted from outside.
        if (m.laneCost == 0) {
            EXPECT_LE(r.mostHeld, std::max(m.budget, single)) << what;
        }
        EXPECT_LE(s.lanesOpened, c.mostLanes) << what;
    }
}

TEST(FramePipeline, AnUnreadableFrameStopsTheJobOrIsSkipped) {
    for (bool keepGoing : {false, true}) {
        Recorder r;
        Pipeline job = Job(r, 20, 4);
        const auto decode = job.decode;
        job.decode = [decode](int frame, Frame& out, std::string& error) {
            if (frame == 105) {
                error = "cannot read \"a.0105.png\": no such file";
                return false;
            }
            return decode(frame, out, error);
        };
        job.keepGoing = keepGoing;
        std::vector<FrameFailure> reported;
        job.report = [&](const FrameFailure& f) { reported.push_back(f); };
        const PipelineStats s = RunPipeline(job);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].frame, 105);
        EXPECT_EQ(reported[0].what, "cannot read \"a.0105.png\": no such file");
        EXPECT_EQ(s.stopped, !keepGoing);
        if (keepGoing) {
            EXPECT_EQ(s.written, 19);
            EXPECT_EQ(s.skipped, 1);
        } else {
            // Frames before the failure are finished; nothing after it is rendered.
            EXPECT_EQ(s.written, 5);
            EXPECT_EQ(r.rendered.back(), 104);
        }
    }
}

TEST(FramePipeline, AFailedWriteStopsTheJob) {
    Recorder r;
    Pipeline job = Job(r, 40, 2);
    job.encode = [](int frame, const Frame&, std::string& error) {
        if (frame >= 110) {
            error = "disk full";
            return false;
        }
        return true;
    };
    const PipelineStats s = RunPipeline(job);
    EXPECT_TRUE(s.stopped);
    ASSERT_FALSE(s.failures.empty());
    EXPECT_EQ(s.failures[0].frame, 110);
    EXPECT_EQ(s.written, 10);
    EXPECT_LT(r.rendered.size(), 40u);
}

TEST(FramePipeline, CancelEndsTheJobEarly) {
    Recorder r;
    Pipeline job = Job(r, 1000, 2);
    std::atomic<bool> cancel{false};
    job.cancel = &cancel;
    const auto render = job.render;
    job.render = [&](int lane, int frame, Frame& f, std::string& e) {
        if (frame == 110) {
            cancel = true;
        }
        return render(lane, frame, f, e);
    };
    const PipelineStats s = RunPipeline(job);
    EXPECT_TRUE(s.interrupted);
    EXPECT_LE(s.written, 11);
    EXPECT_LE(r.rendered.size(), 11u);
}

TEST(FramePipeline, KeepsReadingWhenEveryFrameInFlightAwaitsItsWrite) {
    // Slow writes fill the window with rendered frames; the next frame must
    // still be read once a write makes room.
    for (int workers : {1, 4, 15}) {
        Recorder r;
        Pipeline job = Job(r, 120, workers);
        job.decode = [](int, Frame& out, std::string&) {
            out = MakeFrame(BitmapStorage::Create(PixelType::UInt8, 1, 1, 3));
            return true;
        };
        job.render = [](int, int, Frame&, std::string&) { return true; };
        job.encode = [](int, const Frame&, std::string&) {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            return true;
        };
        const PipelineStats s = RunPipeline(job);
        EXPECT_EQ(s.written, 120) << workers;
    }
}

TEST(FramePipeline, AReadOrWriteThatDoesNotEndIsTold) {
    for (bool reading : {true, false}) {
        Recorder r;
        Pipeline job = Job(r, 6, 2);
        std::mutex gate;
        std::condition_variable opened;
        bool open = false;
        const auto hang = [&] {
            std::unique_lock lock(gate);
            opened.wait(lock, [&] { return open; });
        };
        const auto decode = job.decode;
        const auto encode = job.encode;
        if (reading) {
            job.decode = [&, decode](int frame, Frame& out, std::string& e) {
                if (frame == 103) {
                    hang();
                }
                return decode(frame, out, e);
            };
        } else {
            job.encode = [&, encode](int frame, const Frame& f, std::string& e) {
                if (frame == 102) {
                    hang();
                }
                return encode(frame, f, e);
            };
        }
        job.stallSeconds = 0.2;
        std::vector<std::pair<int, bool>> told;
        job.stalled = [&](int frame, bool isRead, double seconds) {
            EXPECT_GT(seconds, 0.2);
            told.emplace_back(frame, isRead);
            std::lock_guard lock(gate); // the host would end here; the test lets it finish
            open = true;
            opened.notify_all();
        };
        const PipelineStats s = RunPipeline(job);
        EXPECT_EQ(s.written, 6);
        EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{{reading ? 103 : 102, reading}}));
    }
}
