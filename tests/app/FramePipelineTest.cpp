#include "app/FramePipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using namespace tempomark;

namespace {

struct Recorder {
    std::mutex mutex;
    std::vector<int> rendered, written;
    std::set<std::thread::id> renderThreads;
    std::atomic<int> live{0}, mostLive{0};
};

Pipeline Job(Recorder& r, int frames, int workers) {
    Pipeline job;
    for (int f = 0; f < frames; ++f) {
        job.frames.push_back(100 + f);
    }
    job.workers = workers;
    job.decode = [&r](int frame, Frame& out, std::string&) {
        out = MakeFrame(BitmapStorage::Create(PixelType::UInt8, 2, 2, 3));
        out.bitmap->Storage()->Data()[0] = uint8_t(frame);
        const int now = ++r.live;
        int seen = r.mostLive;
        while (now > seen && !r.mostLive.compare_exchange_weak(seen, now)) {
        }
        // Uneven decode times, so frames arrive out of order.
        std::this_thread::sleep_for(std::chrono::microseconds((frame * 37) % 500));
        return true;
    };
    job.render = [&r](int frame, Frame& f, std::string&) {
        std::lock_guard lock(r.mutex);
        EXPECT_EQ(f.bitmap->Storage()->Data()[0], uint8_t(frame));
        r.rendered.push_back(frame);
        r.renderThreads.insert(std::this_thread::get_id());
        return true;
    };
    job.encode = [&r](int frame, const Frame&, std::string&) {
        std::lock_guard lock(r.mutex);
        r.written.push_back(frame);
        --r.live;
        return true;
    };
    return job;
}

} // namespace

TEST(FramePipeline, RendersInOrderOnTheCallersThreadWithBoundedMemory) {
    for (int workers : {1, 3, 8}) {
        Recorder r;
        const Pipeline job = Job(r, 60, workers);
        const PipelineStats s = RunPipeline(job);
        EXPECT_EQ(s.written, 60);
        EXPECT_TRUE(s.failures.empty());
        ASSERT_EQ(r.rendered.size(), 60u);
        for (int i = 0; i < 60; ++i) {
            EXPECT_EQ(r.rendered[size_t(i)], 100 + i);
        }
        EXPECT_EQ(r.renderThreads, std::set<std::thread::id>{std::this_thread::get_id()});
        EXPECT_LE(r.mostLive.load(), 2 * workers + 2) << workers;
        EXPECT_EQ(r.written.size(), 60u);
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
    job.render = [&](int frame, Frame& f, std::string& e) {
        if (frame == 110) {
            cancel = true;
        }
        return render(frame, f, e);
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
        job.render = [](int, Frame&, std::string&) { return true; };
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
