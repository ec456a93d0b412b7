// Frames and the host's 32-bit ticks, 4800 a second.
#include "app/FrameTime.h"

#include <gtest/gtest.h>

using namespace tempomark;

TEST(FrameTime, RatesDivideTheTicksOfASecond) {
    for (int rate : {1, 24, 25, 30, 48, 60, 4800}) {
        EXPECT_TRUE(IsFrameRate(rate)) << rate;
        EXPECT_EQ(TicksPerFrame(rate) * rate, 4800) << rate;
    }
    for (long long rate : {0LL, -24LL, 7LL, 29LL, 4801LL, 9600LL}) {
        EXPECT_FALSE(IsFrameRate(rate)) << rate;
    }
    EXPECT_EQ(FrameRateRule("--rate"),
              "--rate must divide 4800 ticks a second evenly (1, 2, 3, 4, 5, 6, 8, 10, 12, 15, "
              "16, 20, 24, 25, 30, 32, 40, 48, 50, 60, ...)");
}

TEST(FrameTime, AFramesTicksFit32BitsOrAreRefused) {
    const struct {
        int rate;
        long long frame;
        std::optional<TimeValue> ticks;
    } cases[] = {
        {24, 1001, 200200},
        {24, -3, -600},
        {24, 10737418, 2147483600}, // INT32_MAX / 200, the last frame that fits
        {24, 10737419, std::nullopt},
        {24, -10737418, -2147483600},
        {24, -10737419, std::nullopt},
        {1, 447392, 2147481600},
        {1, 447393, std::nullopt},
        {4800, 2147483647, 2147483647},
        {4800, 2147483648LL, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameTicks(c.rate, c.frame), c.ticks) << c.rate << " " << c.frame;
    }
    EXPECT_EQ(FrameLimit(24), 10737418);
    EXPECT_EQ(CheckFramesFit(24, {1, 10737418, -10737418}), "");
    EXPECT_EQ(CheckFramesFit(24, {1, 10737419, 10737420}),
              "frame 10737419 is beyond the host's time range at 24 frames a second");
}

TEST(FrameTime, TicksReadAsFrames) {
    EXPECT_EQ(FrameWords(200200, 24), "frame 1001");
    EXPECT_EQ(FrameWords(-200, 24), "frame -1");
    EXPECT_EQ(FrameWords(100, 24), "frame 0.500");
    EXPECT_EQ(FrameWords(80, 30), "frame 0.500");
    EXPECT_DOUBLE_EQ(FramesAt(200300, 24), 1001.5);
}
