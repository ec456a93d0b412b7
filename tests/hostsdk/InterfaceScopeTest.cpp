// Each render lane of a job gives the filters on its thread a host interface
// of their own: time, range and rate, while the host's main one stays put.
#include <gtest/gtest.h>

#include "host/ImageFilter.h"
#include "support/StubFilter.h"

#include <tempohost/Interface.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Records what a filter sees through each route to the host, to be compared once the lanes have
// finished.
class TimeReader : public testsupport::StubFilter {
public:
    // What a plug-in reads of the host while it renders.
    int RenderFrame(HWND) override {
        // Three separate routes, the filter's own pointer and two global functions, must all end
        // at the interface of the calling thread.
        seen.push_back(
            {Max()->GetTime(), GetMainInterface()->GetAnimRange().Start(), GetTicksPerFrame()});
        return 1;
    }
    struct Seen {
        TimeValue time, rangeStart;
        int ticksPerFrame;
    };
    std::vector<Seen> seen;
};

TEST(InterfaceScope, FiltersOnEachThreadSeeTheirLanesInterface) {
    HostInterface* main = GetHostInterface();
    main->SetFrameRate(30);
    // No lane ever sets 7: their times are f * 1000 + l with l from 0 to 3, so a leak in either
    // direction would show.
    main->SetTime(7);
    constexpr int kLanes = 4, kFrames = 200;
    // Sized before the threads start and never resized; each lane touches only its own filter, so
    // the records need no lock.
    std::vector<TimeReader> filters(kLanes);
    std::atomic<bool> go{false};
    std::vector<std::thread> lanes;
    for (int l = 0; l < kLanes; ++l) {
        lanes.emplace_back([&, l] {
            HostInterface own;
            // Neighbouring lanes differ in rate: 24 gives 200 ticks a frame, 25 gives 192.
            own.SetFrameRate(l % 2 == 0 ? 24 : 25);
            own.SetAnimRange(Interval(l, 1000));
            HostInterfaceScope scope(own);
            EXPECT_EQ(CurrentHostInterface(), &own);
            // Holds every lane until all have been started, so that their frames really overlap.
            while (!go) {
                std::this_thread::yield();
            }
            for (int f = 0; f < kFrames; ++f) {
                // The time names both frame and lane: frame 3 of lane 2 is 3002, so a value from
                // another lane cannot pass for the right one.
                own.SetTime(f * 1000 + l);
                filters[size_t(l)].RenderFrame(nullptr);
            }
        });
    }
    go = true;
    for (std::thread& t : lanes) {
        t.join();
    }
    for (int l = 0; l < kLanes; ++l) {
        const auto& seen = filters[size_t(l)].seen;
        ASSERT_EQ(seen.size(), size_t(kFrames));
        for (int f = 0; f < kFrames; ++f) {
            EXPECT_EQ(seen[size_t(f)].time, f * 1000 + l);
            EXPECT_EQ(seen[size_t(f)].rangeStart, l);
            EXPECT_EQ(seen[size_t(f)].ticksPerFrame, l % 2 == 0 ? 200 : 192);
        }
    }
    EXPECT_EQ(main->GetTime(), 7);
    // The scopes were opened on other threads, so this one still has the main interface, at 30
    // frames a second.
    EXPECT_EQ(CurrentHostInterface(), main);
    EXPECT_EQ(GetTicksPerFrame(), 160);
}

TEST(InterfaceScope, ScopesNestAndGiveBackTheOuterOne) {
    HostInterface a, b;
    {
        HostInterfaceScope outer(a);
        {
            HostInterfaceScope inner(b);
            EXPECT_EQ(GetMainInterface(), &b);
        }
        EXPECT_EQ(GetMainInterface(), &a);
    }
    // With no scope left open, the lookup falls back to the host's main interface.
    EXPECT_EQ(GetMainInterface(), GetHostInterface());
}

} // namespace
