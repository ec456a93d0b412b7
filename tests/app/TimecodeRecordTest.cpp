#include "app/TimecodeRecord.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

using namespace tempomark;

namespace {

TimecodeConfig DefaultRecord() {
    TimecodeConfig c{};
    c.signature = kTimecodeSignature;
    c.framesPerSecond = 30;
    c.backColor = Color(1.0f, 1.0f, 1.0f);
    c.useBackground = 1;
    c.fontSize = 10.0f;
    c.logFont.lfHeight = 10;
    c.logFont.lfWeight = 400;
    std::strcpy(c.logFont.lfFaceName, "Arial");
    return c;
}

SceneFilter Entry(const TimecodeConfig& c) {
    SceneFilter f;
    f.classFirst = kTimecodeClassFirst;
    f.classSecond = kTimecodeClassSecond;
    f.config = RecordBytes(c);
    for (const TrackInfo& t : TimecodeTracks()) {
        f.tracks.push_back(SceneTrack{t.name,
                                      t.idFirst,
                                      t.idSecond,
                                      t.kind,
                                      std::vector<uint32_t>(std::strcmp(t.kind, "color") ? 1 : 3),
                                      {}});
    }
    return f;
}

} // namespace

TEST(TrackValues, AreReadInEachTracksOwnUnits) {
    struct Case {
        const char* track;
        const char* text;
        std::vector<uint32_t> bits;
    } cases[] = {
        {"x", "100", {0x00000064}}, // the integer's pattern, not 100.0
        {"X", "-1", {0xFFFFFFFF}},
        {"y", "2147483647", {0x7FFFFFFF}},
        {"size", "48", {0x42400000}},
        {"value", "-0.5", {0xBF000000}},
        {"Value", "bits:0x7FC01234", {0x7FC01234}},
        {"text-color",
         "#FF8000",
         {PackedChannelBits(255), PackedChannelBits(128), PackedChannelBits(0)}},
        {"Back Color", "1,2,3", {PackedChannelBits(1), PackedChannelBits(2), PackedChannelBits(3)}},
        {"back-color", "bits:0x3F800000,0x0,0xFFFFFFFF", {0x3F800000, 0, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> bits;
        std::string error;
        const TrackInfo* t = FindTrackInfo(c.track);
        ASSERT_NE(t, nullptr) << c.track;
        ASSERT_TRUE(ParseTrackValue(*t, c.text, bits, error)) << c.text << ": " << error;
        EXPECT_EQ(bits, c.bits) << c.track << " " << c.text;
    }
    for (const auto& [track, text] :
         std::vector<std::pair<const char*, const char*>>{{"x", "1.5"},
                                                          {"x", "4294967296"},
                                                          {"size", "big"},
                                                          {"text-color", "#FFF"},
                                                          {"text-color", "256,0,0"},
                                                          {"value", "bits:0x1,0x2"},
                                                          {"back-color", "bits:0x1"}}) {
        std::vector<uint32_t> bits;
        std::string error;
        EXPECT_FALSE(ParseTrackValue(*FindTrackInfo(track), text, bits, error)) << text;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(FindTrackInfo("Colour"), nullptr);
}

TEST(TrackValues, ASwatchColourRendersAsItsOwnBytes) {
    for (unsigned k = 0; k < 256; ++k) {
        EXPECT_EQ(RenderedByte(std::bit_cast<float>(PackedChannelBits(k))), k);
        EXPECT_EQ(RenderedByte(Color(PackedRGB(k)).r), k);
    }
    EXPECT_EQ(PackedChannelBits(255), 0x3F800000u);
    EXPECT_EQ(RenderedByte(0.5f), 127u);
    EXPECT_EQ(RenderedByte(1.002f), 0u);
    EXPECT_EQ(RenderedByte(-0.1f), 230u);
    EXPECT_EQ(RenderedByte(std::bit_cast<float>(0x7FC00000u)), 0u);
}

TEST(SetAnimated, SetsTheValueOfAStillTrackAndKeysAnAnimatedOne) {
    TimecodeConfig c = DefaultRecord();
    SceneFilter f = Entry(c);
    const TrackInfo& x = *FindTrackInfo("X");
    SetAnimated(f, c, x, {300}, 160);
    EXPECT_EQ(c.posX, 300);
    EXPECT_EQ(f.FindTrack("X")->valueBits, std::vector<uint32_t>{300});
    EXPECT_TRUE(f.FindTrack("X")->keys.empty());

    f.FindTrack("X")->keys = {SceneKey{0, {10}, "linear"}, SceneKey{320, {30}, "constant"}};
    SetAnimated(f, c, x, {20}, 160);
    SetAnimated(f, c, x, {31}, 320);
    const std::vector<SceneKey> expected = {
        {0, {10}, "linear"}, {160, {20}, "linear"}, {320, {31}, "constant"}};
    EXPECT_EQ(f.FindTrack("X")->keys, expected);

    SetAnimated(f, c, *FindTrackInfo("Text Color"),
                {PackedChannelBits(0), PackedChannelBits(126), PackedChannelBits(255)}, 0);
    // The record keeps the host colour of those bytes.
    EXPECT_EQ(c.textColor, Color(PackedRGB(0 | 126 << 8 | 255 << 16)));
}

TEST(Printable, EscapesControlsAndBytesThatAreNotText) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain v=1", "plain v=1"},
        {"a\x1b[31mb", "a\\x1B[31mb"},
        {"\x9b"
         "31m",
         "\\x9B31m"}, // C1 CSI as a lone byte
        {"\xc2\x9b"
         "31m",
         "\\xC2\\x9B31m"}, // and as UTF-8 U+009B
        {"Gr\xc3\xb6\xc3\x9f"
         "e",
         "Gr\xc3\xb6\xc3\x9f"
         "e"}, // UTF-8 text passes
        {"Gr\xf6\xdf"
         "e",
         "Gr\\xF6\\xDFe"}, // code page 1252 bytes are not UTF-8
        {"\x7f\n", "\\x7F\\x0A"},
        {"\xe2\x82", "\\xE2\\x82"}, // cut short
        {"\xc0\xaf", "\\xC0\\xAF"}, // overlong
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Printable(c.in), c.out) << c.in;
    }
}

TEST(DescribeScene, ShowsARecordInPlainWordsAndBoundsItsTexts) {
    TimecodeConfig c = DefaultRecord();
    c.startHours = 1;
    c.startFrames = 12;
    c.framesPerSecond = 25;
    std::memset(c.prefix, 'A', sizeof c.prefix); // no terminator in the field
    c.prefix[3] = '\x1b';
    c.showValue = 1;
    Scene s;
    SceneFilter f = Entry(c);
    f.FindTrack("X")->keys = {SceneKey{0, {0xFFFFFFF6}, "linear"}, SceneKey{80, {5}, "constant"}};
    s.filters.push_back(f);
    const std::string text = DescribeScene(s);
    EXPECT_NE(text.find("start:       01:00:00:12 at 25 frames a second"), std::string::npos)
        << text;
    EXPECT_NE(text.find("mode:        value"), std::string::npos);
    EXPECT_NE(text.find("the block has no terminator"), std::string::npos);
    // 255 characters at most, the escape shown, not sent.
    EXPECT_NE(text.find("\"AAA\\x1B" + std::string(251, 'A') + "\""), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_NE(text.find("frame 0: -10 px, linear"), std::string::npos) << text;
    EXPECT_NE(text.find("frame 0.500: 5 px, constant"), std::string::npos) << text;
    EXPECT_NE(text.find("back colour: #FFFFFF"), std::string::npos) << text;
}
