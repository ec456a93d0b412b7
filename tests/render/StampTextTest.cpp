/*
 * Checks the text of the two stamp kinds, timecodes and values, without drawing them. A timecode
 * goes through three steps: start fields and frame index become one 32-bit frame number, that
 * number is split at the rate, and the parts are formatted. A value is formatted behind a prefix
 * from a 256-byte field, and the prefix gives way when both do not fit. The small helpers build
 * the inputs and return the result as a string, so the tables can hold plain literals.
 */
#include "render/StampText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

TimecodeConfig Start(LONG h, LONG m, LONG s, LONG f, LONG rate) {
    TimecodeConfig c{};
    c.startHours = h;
    c.startMinutes = m;
    c.startSeconds = s;
    c.startFrames = f;
    c.framesPerSecond = rate;
    return c;
}

// Runs the whole chain from settings to text. The return converts the local buffer to a
// std::string, so the caller gets its own copy.
std::string Timecode(const TimecodeConfig& c, LONG frameIndex) {
    StampTextBuffer text;
    FormatTimecodeText(
        text, SplitFrameNumber(TimecodeFrameNumber(c, frameIndex), DWORD(c.framesPerSecond)));
    return text;
}

// With start 01:02:03:04 at rate 30, index 26 makes 4 + 26 = 30 frames, which is one more second
// and no frames. Index -1 becomes 4294967295, or 143165576 seconds and 15 frames, hence 39768
// hours. At rate 0 the start hours are multiplied by 0 and vanish, so only the frames remain.
TEST(TimecodeText, SplitsTheFrameNumberAtTheRate) {
    struct Case {
        TimecodeConfig start;
        LONG frameIndex;
        const char* text;
    } cases[] = {
        {Start(1, 2, 3, 4, 30), 0, "01:02:03:04"},
        {Start(1, 2, 3, 4, 30), 26, "01:02:04:00"}, // frames carry into the seconds
        {Start(0, 0, 0, 45, 30), 0, "00:00:01:15"}, // start fields are not limited by the rate
        {Start(59, 59, 59, 59, 59), 0, "60:00:00:00"},
        {Start(0, 0, 0, 0, 1), 100 * 3600 - 1, "99:59:59:00"},
        {Start(0, 0, 0, 0, 1), 100 * 3600, "100:00:00:00"},
        {Start(0, 0, 0, 0, 1), 7, "00:00:07:00"},
        {Start(0, 0, 0, 0, 30), -1, "39768:12:56:15"}, // a negative sum splits as unsigned
        {Start(0, 0, 0, 0, 25), 25 * 3600 + 25 * 61 + 3, "01:01:01:03"},
        // No rate divides nothing: the whole count stays in the frames field.
        {Start(0, 0, 0, 0, 0), 1234, "00:00:00:1234"},
        {Start(2, 0, 0, 7, 0), 0, "00:00:00:07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Timecode(c.start, c.frameIndex), c.text) << c.text;
    }
}

TEST(TimecodeText, FrameNumberWrapsModulo2To32) {
    EXPECT_EQ(TimecodeFrameNumber(Start(0, 0, 0, 0, 30), -1), 0xFFFFFFFFu);
    EXPECT_EQ(TimecodeFrameNumber(Start(0, 0, 0, INT32_MAX, 30), 1), 0x80000000u);
    // 0x7FFFFFFF squared is 1 modulo 2^32, so the expected number is just 3600.
    EXPECT_EQ(TimecodeFrameNumber(Start(INT32_MAX, 0, 0, 0, INT32_MAX), 0),
              DWORD(3600u * 0x7FFFFFFFu * 0x7FFFFFFFu));
    StampTextBuffer text;
    FormatTimecodeText(text, SplitFrameNumber(0xFFFFFFFFu, 30));
    EXPECT_STREQ(text, "39768:12:56:15");
}

TEST(TimecodeText, RatesWhoseUnitsWrapToZeroStillSplit) {
    // 2^30 x 60 and 2^30 x 3600 are both 0 modulo 2^32; 2^28 x 3600 wraps to 0, x 60 does not.
    const TimecodeParts big = SplitFrameNumber(0xFFFFFFFFu, 1u << 30);
    EXPECT_EQ(big.hours, 0u);
    EXPECT_EQ(big.minutes, 0u);
    // 0xFFFFFFFF holds 2^30 three times with 2^30 - 1 left over. The hour and minute units are 0
    // here and must not be used as divisors.
    EXPECT_EQ(big.seconds, 3u);
    EXPECT_EQ(big.frames, (1u << 30) - 1);
    const TimecodeParts mid = SplitFrameNumber(0xFFFFFFFFu, 1u << 28);
    EXPECT_EQ(mid.hours, 0u);
    EXPECT_EQ(mid.minutes, 1u); // a minute is 0xC0000000 frames
    // Taking one minute of 0xC0000000 frames leaves 0x3FFFFFFF, which is three times 2^28 and 2^28
    // - 1 frames.
    EXPECT_EQ(mid.seconds, 3u);
    EXPECT_EQ(mid.frames, (1u << 28) - 1);
    StampTextBuffer text;
    FormatTimecodeText(text, SplitFrameNumber(0xFFFFFFFFu, 0));
    EXPECT_STREQ(text, "00:00:00:4294967295");
}

// FormatValueText is handed a full 256-byte field, so the prefix is copied into a zeroed one. At
// most 255 bytes are taken, which keeps a terminator.
std::string ValueText(const char* prefix, float value) {
    char field[256] = {};
    std::memcpy(field, prefix, std::min(std::strlen(prefix), sizeof field - 1));
    StampTextBuffer text;
    FormatValueText(text, field, value);
    return text;
}

// The results follow the rules of printf's %.3g: trailing zeros are dropped, and 999.5 rounds to
// four digits and so switches to 1e+03. 0.0001234 is still written out, while 0.00001 takes an
// exponent.
TEST(ValueText, PrefixThenThreeSignificantDigits) {
    struct Case {
        const char* prefix;
        float value;
        const char* text;
    } cases[] = {
        {"", 12.345f, "12.3"},
        {"", 2.0f, "2"},
        {"", 0.5f, "0.5"},
        {"", -7.0f, "-7"},
        {"", 0.0001234f, "0.000123"},
        {"", 999.4f, "999"},
        {"", 999.5f, "1e+03"},
        {"", 0.00001f, "1e-05"},
        {"Take ", 3.0f, "Take 3"},
        {"v=", -0.25f, "v=-0.25"},
        {"", 0.0f, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueText(c.prefix, c.value), c.text) << c.text;
    }
}

TEST(ValueText, UnterminatedPrefixIsReadOnlyWithinItsField) {
    // The X bytes sit directly behind the prefix, which has no terminator, so reading beyond the
    // field would bring an X into the text.
    struct Guarded {
        char prefix[256];
        char after[16];
    } g;
    std::memset(g.prefix, 'P', sizeof g.prefix);
    std::memset(g.after, 'X', sizeof g.after);
    StampTextBuffer text;
    FormatValueText(text, g.prefix, 1.5f);
    const std::string s = text;
    EXPECT_EQ(s.size(), 255u);
    EXPECT_EQ(s.find('X'), std::string::npos);
    EXPECT_EQ(s.substr(s.size() - 3), "1.5");
    EXPECT_EQ(s.find_first_not_of('P'), 252u); // the prefix gave way to the whole number
}

TEST(ValueText, LongPrefixIsCutSoTheNumberFits) {
    const std::string prefix(255, 'a');
    const std::string s = ValueText(prefix.c_str(), -12.5f);
    // The text holds 255 characters; "-12.5" takes five, leaving 250 for the prefix. The
    // 200-character prefix below fits with its number and stays whole.
    EXPECT_EQ(s, std::string(250, 'a') + "-12.5");
    EXPECT_EQ(ValueText(std::string(200, 'b').c_str(), 7.0f), std::string(200, 'b') + "7");
}

} // namespace
