// The time code a movie carries and the stamp's start taken from a plate.
#include "app/MovieTimecode.h"
#include "app/TimecodeRecord.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tempomark;

namespace {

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
    EXPECT_EQ(StampedAt(scene, 26)->text, "01:02:04:00");
    scene.filters.erase(scene.filters.begin() + 1);
    EXPECT_FALSE(StampedAt(scene, 0));
}

TEST(MovieTimecode, FromPlateStartsEveryStampAtThePlatesTimecode) {
    Scene scene;
    scene.filters.push_back(TimecodeEntry(0, 0, 0, 0, 30));
    scene.filters.push_back(TimecodeEntry(5, 0, 0, 0, 30, 1));
    std::string error;
    const PlateTimecode plate{86400, 24, false, "01:00:00:00"};
    ASSERT_TRUE(StartFromPlate(scene, plate, 10, error)) << error;
    for (const SceneFilter& f : scene.filters) {
        const auto c = ReadRecord(f.config);
        EXPECT_EQ(c->startHours, 1);
        EXPECT_EQ(c->startMinutes, 0);
        EXPECT_EQ(c->startSeconds, 0);
        EXPECT_EQ(c->startFrames, 10);
        EXPECT_EQ(c->framesPerSecond, 24);
    }
    EXPECT_EQ(StampedAt(scene, 14)->text, "01:00:01:00");

    EXPECT_FALSE(StartFromPlate(scene, PlateTimecode{0, 30, true, "00:00:00;00"}, 0, error));
    EXPECT_NE(error.find("drop-frame, and the stamp counts non-drop"), std::string::npos) << error;
    Scene none;
    EXPECT_FALSE(StartFromPlate(none, plate, 0, error));
    EXPECT_NE(error.find("no time-code filter"), std::string::npos) << error;
}
