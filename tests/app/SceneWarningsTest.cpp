// What a scene is warned of: each trigger, and the scene that triggers nothing.
#include "app/SceneWarnings.h"

#include "app/TimecodeRecord.h"

#include "TimecodeEntries.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>

using namespace tempomark;

namespace {

// Either function may be empty, which skips that stage. The first changes the record before a
// filter is made from it, the second the finished filter, so edits to tracks, placement or the
// plate start belong in the second.
struct Edit {
    std::function<void(TimecodeConfig&)> record;
    std::function<void(SceneFilter&)> filter;
};

// A 24 fps scene with one time-code filter counting at 24 in Arial, with its
// six tracks, changed by the edit.
Scene Make(const Edit& edit) {
    TimecodeConfig c = DefaultRecord();
    c.framesPerSecond = 24;
    // Comes after the rate is set, so that an edit can override 24, and before Entry, because the
    // filter is built from the record as it stands then.
    if (edit.record) {
        edit.record(c);
    }
    SceneFilter f = Entry(c);
    if (edit.filter) {
        edit.filter(f);
    }
    Scene s;
    s.frameRate = 24;
    s.filters = {f};
    return s;
}

// There are 200 time units to a frame at 24 fps, so the second key, at 2000, falls on frame 10.
// Positions are stored as the bit pattern of a signed number: -300 becomes 0xFFFFFED4, which is a
// NaN when read as a float and cannot be interpolated.
std::vector<SceneKey> Keys(int32_t a, int32_t b, const char* interpolation) {
    return {SceneKey{0, {uint32_t(a)}, interpolation}, SceneKey{2000, {uint32_t(b)}, "linear"}};
}

// Makes the stamp show the value in place of the time code. The warnings about large values and
// digit prefixes are expected in this mode, and the one about the rate is not.
void ValueMode(TimecodeConfig& c) {
    c.showValue = 1;
}

} // namespace

// Triggers are set beside near neighbours that must stay silent. A rate of 30 against 24 is told,
// but not when the start comes from the plate or a value is shown; keys through negative pixels
// are told when linear or smooth, but not when constant or under an anchor.
TEST(SceneWarnings, EachTriggerIsToldAndOnlyIt) {
    // The values 999 and 1001 lie on either side of the limit: three significant digits hold 999
    // but turn 1001 into 1e+03. The last two cases depend on the fonts of the machine, as an
    // unknown face has to fall back to DejaVu Sans Book and Times New Roman needs a metric twin.
    const struct {
        const char* name;
        Edit edit;
        std::string warning; // empty: nothing to say
    } cases[] = {
        {"a plain scene", {}, ""},
        {"the time code at another rate",
         {[](TimecodeConfig& c) { c.framesPerSecond = 30; }, {}},
         "filter 1: the time code counts at 30 frames a second and the scene runs at 24"},
        {"another rate, but from the plate",
         {[](TimecodeConfig& c) { c.framesPerSecond = 30; },
          [](SceneFilter& f) { f.startFromPlate = true; }},
         ""},
        {"another rate, in value mode",
         {[](TimecodeConfig& c) {
              c.framesPerSecond = 30;
              c.showValue = 1;
          },
          {}},
         ""},
        {"linear X keys through negative pixels",
         {{}, [](SceneFilter& f) { f.tracks[0].keys = Keys(-300, 100, "linear"); }},
         "filter 1: the X keys at frame 0 (-300 px) and frame 10 (100 px) run linear through "
         "negative pixels: the track holds a negative position as a NaN pattern, so the segment "
         "holds at -300 px until the next key; use constant keys"},
        {"smooth X keys into negative pixels",
         {{}, [](SceneFilter& f) { f.tracks[0].keys = Keys(100, -1, "smooth"); }},
         "(100 px) and frame 10 (-1 px) run smooth through negative pixels"},
        {"constant X keys through negative pixels",
         {{}, [](SceneFilter& f) { f.tracks[0].keys = Keys(-300, 100, "constant"); }},
         ""},
        {"negative X keys under an anchor",
         {{},
          [](SceneFilter& f) {
              f.tracks[0].keys = Keys(-300, 100, "linear");
              f.placement.anchor = "bottom-left";
          }},
         ""},
        {"a value of 1000 or more",
         {ValueMode,
          [](SceneFilter& f) {
              f.tracks[5].keys = {SceneKey{0, {std::bit_cast<uint32_t>(2.0f)}, "linear"},
                                  SceneKey{4800, {std::bit_cast<uint32_t>(1001.0f)}, "linear"}};
          }},
         "filter 1: the value 1001 shows as \"1e+03\": the stamp prints three significant "
         "digits, values of 1000 and more in exponent form"},
        {"999 stays as it is",
         {[](TimecodeConfig& c) {
              c.showValue = 1;
              c.value = 999.0f;
          },
          [](SceneFilter& f) { f.tracks[5].valueBits = {std::bit_cast<uint32_t>(999.0f)}; }},
         ""},
        {"a prefix ending in a digit",
         {[](TimecodeConfig& c) {
              c.showValue = 1;
              std::strcpy(c.prefix, "v003");
          },
          {}},
         "filter 1: the prefix \"v003\" ends in a digit, and the number follows it directly: "
         "the value 0 shows as \"v0030\""},
        {"a digit prefix in time-code mode",
         {[](TimecodeConfig& c) { std::strcpy(c.prefix, "v003"); }, {}},
         ""},
        {"a face that is not installed",
         {[](TimecodeConfig& c) { std::strcpy(c.logFont.lfFaceName, "Helvetica Neue Pro X"); }, {}},
         "filter 1: the font \"Helvetica Neue Pro X\" is not installed: the stamp is drawn with "
         "DejaVu Sans Book"},
        {"a face drawn by its metric twin",
         {[](TimecodeConfig& c) { std::strcpy(c.logFont.lfFaceName, "Times New Roman"); }, {}},
         ""},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> w = SceneWarnings(Make(c.edit));
        if (c.warning.empty()) {
            EXPECT_TRUE(w.empty()) << c.name << ": " << (w.empty() ? "" : w[0]);
        } else {
            // A failed ASSERT leaves the test, so w[0] is not read from an empty list. The exact
            // count also catches a second warning caused by the same edit.
            ASSERT_EQ(w.size(), 1u) << c.name;
            EXPECT_NE(w[0].find(c.warning), std::string::npos) << c.name << ": " << w[0];
        }
    }
}
