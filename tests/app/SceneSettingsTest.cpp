// The settings scene commands and render take, applied to a scene: what they
// change, and each refusal with its message.
#include "app/SceneSettings.h"

#include "app/TimecodeRecord.h"

#include "TimecodeEntries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace tempomark;

namespace {

// A time-code filter as a new one is, with its six tracks, at 24 fps.
SceneFilter Filter() {
    TimecodeConfig c = DefaultRecord();
    c.framesPerSecond = 24;
    return Entry(c);
}

// Leaves out the notes argument, since only the 29.97 step below looks at notes. A refusal or
// success is judged by the return value and by error.
bool Apply(const FilterSettings& p, SceneFilter& f, std::string& error) {
    return ApplyFilterSettings(p, f, 0, error);
}

} // namespace

// One filter goes through four settings in a row, each building on what the last one left, so the
// order of the blocks matters. The margin on its own is accepted only because the first step has
// already set an anchor.
TEST(SceneSettings, PlacementsAndStartsAreTheHostsAndTakeEachOthersPlace) {
    SceneFilter f = Filter();
    std::string error;
    FilterSettings p;
    p.anchor = "bottom-centre";
    p.size = "4.5%";
    p.start = "from-plate";
    ASSERT_TRUE(Apply(p, f, error)) << error;
    // No margin was given, yet both come out as 3 percent, the default under an anchor. The
    // spelling "bottom-centre" is stored as "bottom-center".
    EXPECT_EQ(f.placement, (StampPlacement{"bottom-center", {3, true}, {3, true}, 4.5}));
    EXPECT_TRUE(f.startFromPlate);

    FilterSettings margin;
    margin.margin = "40,2%";
    ASSERT_TRUE(Apply(margin, f, error)) << error;
    // The two halves of "40,2%" keep their own units: 40 pixels across and 2 percent down.
    EXPECT_EQ(f.placement.marginX, (FrameLength{40, false}));
    EXPECT_EQ(f.placement.marginY, (FrameLength{2, true}));

    // Pixels take the placement back, and a time code the start.
    FilterSettings pixels;
    pixels.position = "7,9";
    pixels.size = "20";
    pixels.start = "01:00:00:00";
    ASSERT_TRUE(Apply(pixels, f, error)) << error;
    EXPECT_FALSE(f.placement.Any());
    EXPECT_FALSE(f.startFromPlate);
    EXPECT_EQ(ReadRecord(f.config)->posX, 7);
    EXPECT_EQ(ReadRecord(f.config)->startHours, 1);

    FilterSettings ntsc;
    ntsc.fps = "29.97";
    std::vector<std::string> notes;
    // 29.97 is taken as 30000/1001 and stored as the whole rate 30. The call still succeeds, and
    // the note tells the user about the rounding.
    ASSERT_TRUE(ApplyFilterSettings(ntsc, f, 0, error, &notes)) << error;
    EXPECT_EQ(ReadRecord(f.config)->framesPerSecond, 30);
    EXPECT_EQ(notes, std::vector<std::string>{
                         "--fps 29.97 (30000/1001) counts as 30-frame non-drop time code"});
}

TEST(SceneSettings, ANewSceneRateTakesTheTimecodesThatFollowedTheOldOne) {
    Scene s;
    s.frameRate = 24;
    s.filters = {Filter(), Filter()};
    // The second filter counts at 30, so it does not follow the scene's 24 and has to keep its
    // rate when the scene changes. The edited record goes back into the filter as bytes.
    auto other = ReadRecord(s.filters[1].config);
    other->framesPerSecond = 30;
    s.filters[1].config = RecordBytes(*other);
    SceneSettings rate;
    rate.rate = "23.976";
    std::string error;
    ASSERT_TRUE(ApplySceneSettings(rate, s, error)) << error;
    // The second argument is the whole rate before the change, which tells the filters that
    // followed it from the others. 23.976 counts as 24, so only the exact fraction 24000/1001 is
    // new here.
    FollowSceneRate(s, 24);
    EXPECT_EQ(s.frameRate, 24);
    EXPECT_EQ(s.exactRateNum, 24000);
    EXPECT_EQ(s.exactRateDen, 1001);
    rate.rate = "25";
    ASSERT_TRUE(ApplySceneSettings(rate, s, error)) << error;
    // The old rate is still 24, so the filter at 24 moves to 25 and the one at 30 stays. A whole
    // rate also clears the exact fraction.
    FollowSceneRate(s, 24);
    EXPECT_EQ(s.exactRateNum, 0);
    EXPECT_EQ(ReadRecord(s.filters[0].config)->framesPerSecond, 25);
    EXPECT_EQ(ReadRecord(s.filters[1].config)->framesPerSecond, 30);
}

TEST(SceneSettings, EachRefusalSaysWhatTheOptionTakes) {
    // The set function gives the options, and before prepares the filter where the refusal depends
    // on keys it already has. The message is only part of the expected error, since it is looked
    // up with find.
    const struct {
        std::function<void(FilterSettings&)> set;
        std::function<void(SceneFilter&)> before;
        const char* message;
    } cases[] = {
        {[](FilterSettings& p) { p.dropFrame = true; },
         {},
         "--drop-frame: the stamp counts non-drop time code only"},
        {[](FilterSettings& p) { p.start = "01:00:00;00"; },
         {},
         "is a drop-frame time code (';'), and the stamp counts non-drop"},
        {[](FilterSettings& p) { p.fps = "12.5"; },
         {},
         "--fps 12.5: a time code counts whole frames a second"},
        {[](FilterSettings& p) { p.fps = "2000"; }, {}, "--fps takes 1 to 1000 frames a second"},
        {[](FilterSettings& p) { p.anchor = "middle"; },
         {},
         "--anchor takes one of top-left, top-center"},
        {[](FilterSettings& p) { p.margin = "3%"; }, {}, "--margin needs an anchor"},
        {[](FilterSettings& p) {
             // An anchor is given so that the refusal for a missing one, tested just above, cannot
             // apply and the 60% itself is at fault.
             p.anchor = "top-left";
             p.margin = "60%";
         },
         {},
         "--margin takes pixels or percent of the frame's height (up to 50%)"},
        {[](FilterSettings& p) {
             p.anchor = "top-left";
             p.position = "1,1";
         },
         {},
         "give --anchor or --position, not both"},
        {[](FilterSettings& p) { p.size = "0%"; },
         {},
         "--size takes pixels, or percent of the frame's height above 0%"},
        {[](FilterSettings& p) { p.anchor = "top-left"; },
         [](SceneFilter& f) {
             // Index 1 is the Y track, and a single key is enough for the refusal.
             f.tracks[1].keys = {SceneKey{0, {4}, "linear"}};
         },
         "--anchor top-left holds the stamp still, and the Y track has keys"},
        {[](FilterSettings& p) { p.size = "5%"; },
         [](SceneFilter& f) {
             f.tracks[4].keys = {SceneKey{0, {0}, "linear"}};
         },
         "--size 5% is worked out for each frame size, and the Size track has keys"},
    };
    for (const auto& c : cases) {
        SceneFilter f = Filter();
        // Calling an empty std::function throws, and most cases leave before empty.
        if (c.before) {
            c.before(f);
        }
        FilterSettings p;
        c.set(p);
        std::string error;
        EXPECT_FALSE(Apply(p, f, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.message << ": " << error;
    }
    Scene s;
    SceneSettings rate;
    std::string error;
    for (const char* text : {"7", "23.976fps"}) {
        rate.rate = text;
        EXPECT_FALSE(ApplySceneSettings(rate, s, error)) << text;
    }
    // The loop reuses error, so this looks at the message for the last text, "23.976fps". For "7"
    // only the refusal is checked.
    EXPECT_NE(error.find("--rate takes frames a second, such as 24, 25, 23.976"), std::string::npos)
        << error;
}
