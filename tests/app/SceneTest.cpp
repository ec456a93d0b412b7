/*
 * Writes a scene as JSON, reads it back and expects the same scene and the same text, then breaks
 * that text in one place at a time to check the refusals. Sample supplies the scene for both: the
 * round trip goes through a temporary folder, while the bad-file cases edit the JSON in memory.
 * Those edits search for literal fragments, so a change to the values in Sample or to the JSON
 * layout can leave a case without its target.
 */
#include "app/Scene.h"

#include "filter/TimecodeIdentity.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using namespace tempomark;

namespace {

Scene Sample() {
    Scene s;
    s.frameRate = 24;
    s.firstFrame = 1001;
    s.lastFrame = 1100;
    s.currentFrame = 1010;
    s.input = "plates/shot.####.exr";
    s.output = "out/shot.%04d.exr";
    s.width = 640;
    s.height = 360;
    SceneFilter f;
    f.classFirst = kTimecodeClassId.partA;
    f.classSecond = kTimecodeClassId.partB;
    for (int i = 0; i < 388; ++i) {
        // 7 shares no factor with 256, so the first 256 steps give each byte value once and the
        // rest repeat the pattern. For example, i = 36 gives 255 and i = 37 wraps to 6.
        f.config.push_back(uint8_t(i * 7 + 3)); // every byte value, none special
    }
    // Values are kept as 32-bit words, not floats. A NaN compares unequal to itself as a float,
    // but its word can be compared exactly, payload included.
    SceneTrack x{"X", kTrackX.first, kTrackX.second, "float", {0x00000064}, {}};
    // Denormal, NaN with payload, negative NaN pattern (-1 as a position), infinity.
    x.keys = {{0, {0x00000064}, "linear"},
              {200, {0x7FC01234}, "constant"},
              {400, {0xFFFFFFFF}, "smooth"},
              {600, {0x7F800000}, "linear"}};
    SceneTrack c{"Text Color",
                 kTrackTextColor.first,
                 kTrackTextColor.second,
                 "color",
                 {0x3B808081, 0x3B808081, 0x3B808081},
                 {}};
    // A colour key carries three words, and its time lies before zero, so the sign of the time has
    // to survive as well.
    c.keys = {{-160, {0x3F800000, 0x00000001, 0xFF800001}, "linear"}};
    f.tracks = {x, c};
    // What the host does for the filter: an anchored stamp sized to the frame, from the plate.
    f.placement = StampPlacement{"bottom-center", {2.5, true}, {40, false}, 4.5};
    f.startFromPlate = true;
    s.exactRateNum = 24000;
    s.exactRateDen = 1001;
    // The second filter has only its two class numbers, so the parts a filter may leave empty make
    // the round trip too.
    s.filters = {f, SceneFilter{1, 2, {}, {}, {}, false}};
    return s;
}

} // namespace

TEST(Scene, RoundTripsEveryByteAndBit) {
    const Scene s = Sample();
    TempDir dir;
    std::string error;
    ASSERT_TRUE(SaveScene(dir / "s.json", s, error)) << error;
    const auto back = LoadScene(dir / "s.json", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, s);
    // Saving what was loaded gives the same text.
    EXPECT_EQ(SceneToJson(*back), SceneToJson(s));
    // Any other file left in the folder by saving would show up in this list.
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"s.json"});
}

TEST(Scene, Base64RoundTripsEveryLength) {
    std::vector<uint8_t> bytes;
    // Lengths 0 to 19 cover all three remainders of a division by 3, and so base64 with no, one
    // and two padding signs. The check comes before the push, which makes the first input the
    // empty one.
    for (int n = 0; n < 20; ++n) {
        EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes) << n;
        bytes.push_back(uint8_t(255 - n * 13));
    }
    EXPECT_EQ(Base64Encode({'M', 'a'}), "TWE=");
    // In turn: a length that is no multiple of four, padding before a letter, a character outside
    // the alphabet, padding alone, and padding in the middle.
    for (const char* bad : {"TWE", "TW=E", "T*E=", "====", "TQ==TQ=="}) {
        EXPECT_FALSE(Base64Decode(bad)) << bad;
    }
}

TEST(Scene, BadFilesNameTheFileThePlaceAndTheFault) {
    const std::string good = SceneToJson(Sample());
    // Works on a copy of the good text and changes the first match only, so each case has a single
    // fault. The EXPECT_NE names a fragment that is no longer there.
    const auto replace = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    // Places are JSON pointers with indexes from zero. Several values sit just past a limit: time
    // 0 for key 1 equals that of key 0 and so is not ascending, 2147483648 is one more than a
    // signed 32-bit number holds, and 25000/1001 is about 24.98, which does not count as 24.
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"{\n  \"frame_rate\": 24,\n  oops\n}", "s.json: line 3, column 3: not valid JSON"},
        {"", "s.json: line 1, column 1: not valid JSON"},
        // Found by fuzzing: an overflowing number escaped the reader as an exception.
        {replace("\"frame_rate\": 24", "\"frame_rate\": 1e400"),
         "s.json: not valid JSON: number overflow parsing '1e400'"},
        {"[]", "s.json: at /: expected an object"},
        {replace("\"frame_rate\": 24", "\"frame_rate\": 7"),
         "at /frame_rate: the frame rate must divide"},
        {replace("\"frame_rate\": 24", "\"frame_rate\": \"24\""),
         "at /frame_rate: expected a whole number"},
        {replace("\"tempomark_scene\": 1", "\"tempomark_scene\": 9"),
         "at /tempomark_scene: this is a scene of format 9"},
        {replace("1001,", "1200,"), "at /frame_range/1: the last frame comes before the first"},
        {replace("\"config\": \"", "\"config\": \"!"),
         "at /filters/0/config: the configuration block is not valid base64"},
        {replace("\"0x7FC01234\"", "\"0x7FC0123G\""),
         "at /filters/0/tracks/0/keys/1/bits: \"0x7FC0123G\" is not a hex word"},
        {replace("\"constant\"", "\"bouncy\""),
         "at /filters/0/tracks/0/keys/1/interpolation: expected \"linear\""},
        {replace("\"time\": 200", "\"time\": 0"),
         "at /filters/0/tracks/0/keys/1/time: keys must be in ascending time"},
        {replace("\"kind\": \"color\"", "\"kind\": \"colour\""),
         "at /filters/0/tracks/1/kind: expected \"float\" or \"color\""},
        {replace("\"frame_size\"", "\"frame_sise\""), "at /frame_sise: unknown field"},
        {replace("\"time\": 200", "\"time\": 2147483648"),
         "at /filters/0/tracks/0/keys/1/time: expected a number from"},
        {replace("24000,", "25000,"),
         "at /exact_frame_rate: the exact rate does not count as frame_rate 24"},
        {replace("\"bottom-center\"", "\"bottom-middle\""),
         "at /filters/0/placement/anchor: \"bottom-middle\" is none of top-left"},
        {replace("\"2.5%\"", "\"2.5 %\""), "at /filters/0/placement/margin/0: expected pixels"},
        {replace("\"4.5%\"", "\"45\""),
         "at /filters/0/placement/size: expected percent of the frame's height"},
        {replace("\"from-plate\"", "\"01:00:00:00\""),
         "at /filters/0/start: expected \"from-plate\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseScene(c.text, "s.json", error)) << c.expected;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
        // A search backwards from position 0 can match only at the start, so the message has to
        // open with the file name.
        EXPECT_EQ(error.rfind("s.json: ", 0), 0u) << error;
    }
    std::string error;
    EXPECT_FALSE(LoadScene("/no/such/scene.json", error));
    EXPECT_NE(error.find("/no/such/scene.json: cannot open the scene"), std::string::npos) << error;
}
