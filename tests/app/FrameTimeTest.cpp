// Frames and the host's 32-bit ticks, 4800 a second.
#include "app/FrameTime.h"

#include <gtest/gtest.h>

using namespace tempomark;

// Multiplying back to 4800 shows that the division left no remainder. A rate of 4800 gives one
// tick a frame; 9600 would need half a tick, so it is refused.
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

// At 24 frames a second a frame lasts 4800 / 24 = 200 ticks, so frame 1001 starts at 200200. Frame
// 10737419 would need 2147483800 ticks, more than INT32_MAX, and gives no value instead of
// wrapping. At 4800 a frame is one tick, so the last frame is INT32_MAX itself.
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
        // An empty optional equals only another empty one, so this one comparison covers both the
        // fitting and the refused rows.
        EXPECT_EQ(FrameTicks(c.rate, c.frame), c.ticks) << c.rate << " " << c.frame;
    }
    EXPECT_EQ(FrameLimit(24), 10737418);
    // An empty string means that every frame fits. Otherwise the message names the first frame in
    // the list that does not, here 10737419 and not 10737420.
    EXPECT_EQ(CheckFramesFit(24, {1, 10737418, -10737418}), "");
    EXPECT_EQ(CheckFramesFit(24, {1, 10737419, 10737420}),
              "frame 10737419 is beyond the host's time range at 24 frames a second");
}

// Ticks are divided by the ticks of a frame: 80 at 30 frames a second is 80 / 160, half a frame.
// Whole results print without decimals, others with three.
TEST(FrameTime, TicksReadAsFrames) {
    EXPECT_EQ(FrameWords(200200, 24), "frame 1001");
    EXPECT_EQ(FrameWords(-200, 24), "frame -1");
    EXPECT_EQ(FrameWords(100, 24), "frame 0.500");
    EXPECT_EQ(FrameWords(80, 30), "frame 0.500");
    EXPECT_DOUBLE_EQ(FramesAt(200300, 24), 1001.5);
}

// Shortened decimals must come back as the exact NTSC fraction, so 23.976 and 23.98 both give
// 24000/1001, counted as 24. Plain fractions are reduced, 50/2 to 25/1. Spaces around the whole
// text are accepted, but those inside a fraction are refused further down.
TEST(FrameTime, RatesAsPeopleWriteThemCountWholeFramesNonDrop) {
    const struct {
        const char* text;
        long long num, den;
        int nominal;
        bool noted; // an NTSC rate says how it is counted
    } taken[] = {
        {"24", 24, 1, 24, false},
        {"25", 25, 1, 25, false},
        {"24.0", 24, 1, 24, false},
        {"50/2", 25, 1, 25, false},
        {"23.976", 24000, 1001, 24, true},
        {"23.98", 24000, 1001, 24, true},
        {"24000/1001", 24000, 1001, 24, true},
        {"29.97", 30000, 1001, 30, true},
        {"30000/1001", 30000, 1001, 30, true},
        {"47.952", 48000, 1001, 48, true},
        {"59.94", 60000, 1001, 60, true},
        {" 60000/1001 ", 60000, 1001, 60, true},
        {"119.88", 120000, 1001, 120, true},
    };
    for (const auto& c : taken) {
        RateChoice r;
        std::string error;
        ASSERT_TRUE(ReadFrameRate("--fps", c.text, r, error)) << c.text << ": " << error;
        EXPECT_EQ(r.num, c.num) << c.text;
        EXPECT_EQ(r.den, c.den) << c.text;
        EXPECT_EQ(r.nominal, c.nominal) << c.text;
        EXPECT_EQ(!r.note.empty(), c.noted) << c.text;
    }
    RateChoice r;
    std::string error;
    ASSERT_TRUE(ReadFrameRate("--rate", "23.976", r, error));
    EXPECT_EQ(r.note, "--rate 23.976 (24000/1001) counts as 24-frame non-drop time code");

    // Two kinds of refusal are told apart: text that reads as a rate but has no whole-frame count,
    // such as 25/2, and text that is no usable rate, such as 24/0. 24001/1001 shows that lying
    // close to an NTSC rate is not enough.
    const struct {
        const char* text;
        const char* message;
    } refused[] = {
        {"12.5", "--fps 12.5: a time code counts whole frames a second"},
        {"25/2", "--fps 25/2: a time code counts whole frames a second"},
        {"24001/1001", "a time code counts whole frames a second"},
        {"23.9", "a time code counts whole frames a second"},
        {"0", "--fps takes frames a second, such as 24"},
        {"-24", "--fps takes frames a second"},
        {"24/0", "--fps takes frames a second"},
        {"2 4", "--fps takes frames a second"},
        {"24000 / 1001", "--fps takes frames a second"},
        {"23,976", "--fps takes frames a second"},
        {"1e3", "--fps takes frames a second"},
        {"fast", "--fps takes frames a second"},
        {"", "--fps takes frames a second"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(ReadFrameRate("--fps", c.text, r, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
    EXPECT_EQ(NominalRate(24000, 1001), 24);
    // Zero is the answer for a rate with no whole-frame count, here 12.5.
    EXPECT_EQ(NominalRate(25, 2), 0);
}
