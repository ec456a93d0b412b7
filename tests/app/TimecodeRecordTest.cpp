/*
 * Checks the path from a track value typed as text to its stored bits, then on into a filter's
 * entry and record, and last to the printed scene. Values travel as 32-bit patterns, one for a
 * number and three for a colour, so expectations compare integers and hold exactly. The editing
 * and printing tests start from DefaultRecord and build the entry from it with Entry; SetAnimated
 * then takes both, since an edit has to show in each.
 */
#include "app/TimecodeRecord.h"

#include "render/ColorEncoding.h"

#include "TimecodeEntries.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

using namespace tempomark;

namespace {

// The bits a colour channel of byte k is stored as: the swatch's form.
uint32_t Channel(unsigned k) {
    // The byte sits in the red position, the lowest eight bits, and only red is read back. Green
    // and blue are checked against the same function, so one encoding has to serve all three
    // channels.
    return std::bit_cast<uint32_t>(PackedToColor(PackedRGB(k)).r);
}

// An unknown track also returns false, but it fails the test first, so a misspelt name among the
// refusals cannot pass for a refused value.
bool Parse(const char* track, const std::string& text, std::vector<uint32_t>& bits,
           std::string& error) {
    const TimecodeTrack* t = FindTimecodeTrack(track);
    EXPECT_NE(t, nullptr) << track;
    return t != nullptr && ParseTrackValue(UnitsOf(*t), t->name, text, bits, error);
}

} // namespace

// Patterns are compared rather than floats because 0x7FC01234 is a NaN, which never equals itself.
// The size 48 is 1.5 times 2 to the 5th, hence 0x42400000.
TEST(TrackValues, AreReadInEachTracksOwnUnits) {
    struct Case {
        const char* track;
        const char* text;
        std::vector<uint32_t> bits;
    } cases[] = {
        {"x", "100", {0x00000064}}, // the integer's pattern, not 100.0
        {"X", "-1", {0xFFFFFFFF}},
        {"y", "2147483647", {0x7FFFFFFF}},
        {"y", " +7\t", {0x00000007}}, // white space around a word is ignored
        {"size", "48", {0x42400000}},
        {"value", "-0.5", {0xBF000000}},
        {"Value", "bits:0x7FC01234", {0x7FC01234}},
        {"text-color", "#FF8000", {Channel(255), Channel(128), Channel(0)}},
        {"Back Color", "1, 2 ,3", {Channel(1), Channel(2), Channel(3)}},
        {"back-color", "bits:0x3F800000,0x0,0xFFFFFFFF", {0x3F800000, 0, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> bits;
        std::string error;
        ASSERT_TRUE(Parse(c.track, c.text, bits, error)) << c.text << ": " << error;
        EXPECT_EQ(bits, c.bits) << c.track << " " << c.text;
    }
    // 4294967296 is 2 to the 32nd, one more than 32 bits can hold. The last two rows give a number
    // track two patterns and a colour track one: the count must match the channels.
    for (const auto& [track, text] :
         std::vector<std::pair<const char*, const char*>>{{"x", "1.5"},
                                                          {"x", "4294967296"},
                                                          {"x", "1 2"},
                                                          {"size", "big"},
                                                          {"text-color", "#FFF"},
                                                          {"text-color", "#-12345"},
                                                          {"text-color", "256,0,0"},
                                                          {"value", "bits:0x-1"},
                                                          {"value", "bits:0x 12"},
                                                          {"value", "bits:0x1,0x2"},
                                                          {"back-color", "bits:0x1"}}) {
        std::vector<uint32_t> bits;
        // Fresh for each case, so a message left by an earlier refusal cannot satisfy the check
        // below.
        std::string error;
        EXPECT_FALSE(Parse(track, text, bits, error)) << text;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(FindTimecodeTrack("Colour"), nullptr);
}

TEST(TrackValues, ATypedColourRendersAsItsOwnBytes) {
    for (unsigned k = 0; k < 256; ++k) {
        // Red and green always differ, so swapping them would show. For k = 200 the text is
        // "200,55,100", which packs to 0x6437C8 with red lowest.
        const std::string text =
            std::to_string(k) + "," + std::to_string(255 - k) + "," + std::to_string(k / 2);
        std::vector<uint32_t> bits;
        std::string error;
        ASSERT_TRUE(Parse("text-color", text, bits, error)) << error;
        const Color stored(std::bit_cast<float>(bits[0]), std::bit_cast<float>(bits[1]),
                           std::bit_cast<float>(bits[2]));
        EXPECT_EQ(ColorToPacked(stored), PackedRGB(k | (255 - k) << 8 | (k / 2) << 16)) << text;
        // The record keeps the host colour of those bytes, which renders the same.
        EXPECT_EQ(ColorToPacked(Color(PackedRGB(k))), PackedRGB(k));
    }
    EXPECT_EQ(Channel(255), 0x3F800000u);
}

TEST(SetAnimated, SetsTheValueOfAStillTrackAndKeysAnAnimatedOne) {
    TimecodeConfig c = DefaultRecord();
    SceneFilter f = Entry(c);
    const TimecodeTrack& x = FindTimecodeTrack(kTrackX);
    // With no keys on the track, the time 160 creates none; the value itself changes.
    SetAnimated(f, c, x, {300}, 160);
    EXPECT_EQ(c.posX, 300);
    EXPECT_EQ(f.FindTrack("X")->valueBits, std::vector<uint32_t>{300});
    EXPECT_TRUE(f.FindTrack("X")->keys.empty());

    f.FindTrack("X")->keys = {SceneKey{0, {10}, "linear"}, SceneKey{320, {30}, "constant"}};
    SetAnimated(f, c, x, {20}, 160);
    SetAnimated(f, c, x, {31}, 320);
    // Time 160 had no key, so one is inserted in time order. Time 320 had one, so only its value
    // changes and it stays "constant".
    const std::vector<SceneKey> expected = {
        {0, {10}, "linear"}, {160, {20}, "linear"}, {320, {31}, "constant"}};
    EXPECT_EQ(f.FindTrack("X")->keys, expected);

    SetAnimated(f, c, FindTimecodeTrack(kTrackTextColor), {Channel(0), Channel(126), Channel(255)},
                0);
    // The record keeps the host colour of those bytes.
    EXPECT_EQ(c.textColor, Color(PackedRGB(0 | 126 << 8 | 255 << 16)));
}

TEST(DescribeScene, ShowsARecordInPlainWordsAndBoundsItsTexts) {
    TimecodeConfig c = DefaultRecord();
    c.startHours = 1;
    c.startFrames = 12;
    c.framesPerSecond = 25;
    // A reader that looks for the terminator would run past the field, so the text has to be
    // bounded by the field's size.
    std::memset(c.prefix, 'A', sizeof c.prefix); // no terminator in the field
    c.prefix[3] = '\x1b';
    c.showValue = 1;
    Scene s;
    SceneFilter f = Entry(c);
    // 0xFFFFFFF6 is -10 as a signed integer. Time 80 prints as frame 0.500, so a frame here lasts
    // 160 units.
    f.FindTrack("X")->keys = {SceneKey{0, {0xFFFFFFF6}, "linear"}, SceneKey{80, {5}, "constant"}};
    s.filters.push_back(f);
    const std::string text = DescribeScene(s);
    EXPECT_NE(text.find("start:       01:00:00:12 at 25 frames a second"), std::string::npos)
        << text;
    EXPECT_NE(text.find("mode:        value"), std::string::npos);
    EXPECT_NE(text.find("the block has no terminator"), std::string::npos);
    // 255 characters at most, the escape shown, not sent.
    EXPECT_NE(text.find("\"AAA\\x1B" + std::string(251, 'A') + "\""), std::string::npos) << text;
    // A raw escape byte could start a control sequence on the terminal showing the text.
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_NE(text.find("frame 0: -10 px, linear"), std::string::npos) << text;
    EXPECT_NE(text.find("frame 0.500: 5 px, constant"), std::string::npos) << text;
    EXPECT_NE(text.find("back colour: #FFFFFF"), std::string::npos) << text;
}
