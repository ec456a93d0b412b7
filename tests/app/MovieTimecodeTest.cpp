// The time code a movie carries and the stamp's start taken from a plate.
#include "app/MovieTimecode.h"
#include "app/TimecodeRecord.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tempomark;

namespace {

// The fields not set here stay zero, and the record is stored as raw bytes in config, the form the
// functions under test read it from. A nonzero showValue makes a stamp that shows a value instead
// of a time code.
SceneFilter TimecodeEntry(LONG h, LONG m, LONG s, LONG f, LONG fps, LONG showValue = 0) {
    TimecodeConfig c{};
    c.signature = kTimecodeSignature;
    c.startHours = h;
    c.startMinutes = m;
    c.startSeconds = s;
    c.startFrames = f;
    c.framesPerSecond = fps;
    c.showValue = showValue;
    SceneFilter e;
    e.classFirst = kTimecodeClassId.partA;
    e.classSecond = kTimecodeClassId.partB;
    e.config = RecordBytes(c);
    return e;
}

} // namespace

// At 24 a second, 86400 frames are 3600 seconds, or one hour, and the further 1439 are 59 * 24 +
// 23. Hours run past 99 rather than wrapping, and a rate of zero gives all zeros instead of a
// division by zero.
TEST(MovieTimecode, FrameCountsReadAsNonDropTimecodes) {
    struct Case {
        unsigned long long frames;
        unsigned rate;
        const char* text;
    } cases[] = {
        {0, 24, "00:00:00:00"},
        {23, 24, "00:00:00:23"},
        {24, 24, "00:00:01:00"},
        {86400, 24, "01:00:00:00"},
        {86400 + 1439, 24, "01:00:59:23"},
        {25 * 3600 * 100, 25, "100:00:00:00"},
        {7, 0, "00:00:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimecodeText(c.frames, c.rate), c.text) << c.frames << " at " << c.rate;
    }
}

TEST(MovieTimecode, TheFirstTimecodeStampIsWhatTheMovieCarries) {
    Scene scene;
    scene.filters.push_back(TimecodeEntry(0, 0, 0, 0, 30, 1)); // value mode: no time code
    scene.filters.push_back(TimecodeEntry(1, 2, 3, 4, 30));
    const auto at0 = StampedAt(scene, 0);
    ASSERT_TRUE(at0);
    EXPECT_EQ(at0->text, "01:02:03:04");
    EXPECT_EQ(at0->rate, 30);
    // The start's 4 frames plus 26 make 30, a full second at this rate, so the seconds carry from
    // 03 to 04.
    EXPECT_EQ(StampedAt(scene, 26)->text, "01:02:04:00");
    scene.filters.erase(scene.filters.begin() + 1);
    EXPECT_FALSE(StampedAt(scene, 0));
}

// The plate stands at 86400 frames of 24, one hour, and the offset of 10 frames is added to that,
// giving 01:00:00:10. The stamps that ask for it take over the plate's rate as well as its time,
// even the one in value mode.
TEST(MovieTimecode, FromPlateStartsTheStampsThatAskForItAtThePlatesTimecode) {
    Scene scene;
    scene.filters.push_back(TimecodeEntry(0, 0, 0, 0, 30));
    scene.filters.push_back(TimecodeEntry(5, 0, 0, 0, 30, 1));
    scene.filters.push_back(TimecodeEntry(2, 0, 0, 0, 30)); // a record time code of its own
    scene.filters[0].startFromPlate = scene.filters[1].startFromPlate = true;
    std::string error;
    const PlateTimecode plate{86400, 24, false, "01:00:00:00"};
    ASSERT_TRUE(StartFromPlate(scene, plate, 10, error)) << error;
    const auto record = ReadRecord(scene.filters[2].config);
    // The third stamp never asked for the plate, so its start and its rate of 30 stay as they
    // were.
    EXPECT_EQ(record->startHours, 2);
    EXPECT_EQ(record->startFrames, 0);
    EXPECT_EQ(record->framesPerSecond, 30);
    for (size_t i = 0; i < 2; ++i) {
        const auto c = ReadRecord(scene.filters[i].config);
        EXPECT_EQ(c->startHours, 1);
        EXPECT_EQ(c->startMinutes, 0);
        EXPECT_EQ(c->startSeconds, 0);
        EXPECT_EQ(c->startFrames, 10);
        EXPECT_EQ(c->framesPerSecond, 24);
    }
    // Frame 14 on top of the start's 10 makes 24, one second at the plate's rate; at the stamp's
    // old rate of 30 it would still read 01:00:00:24.
    EXPECT_EQ(StampedAt(scene, 14)->text, "01:00:01:00");

    EXPECT_FALSE(StartFromPlate(scene, PlateTimecode{0, 30, true, "00:00:00;00"}, 0, error));
    EXPECT_NE(error.find("drop-frame, and the stamp counts non-drop"), std::string::npos) << error;
    // With no stamp asking for the plate, the call fails with a message rather than succeeding
    // with nothing done.
    scene.filters[0].startFromPlate = scene.filters[1].startFromPlate = false;
    EXPECT_FALSE(StartFromPlate(scene, plate, 0, error));
    EXPECT_NE(error.find("no time-code filter that starts from the plate"), std::string::npos)
        << error;
}
