// Stamps placed by the host: anchors, margins and sizes resolved for a
// frame's size, and the text the box is measured on.
#include "app/StampPlacement.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tempomark;

namespace {

LOGFONTA Face(const char* name, LONG height) {
    LOGFONTA f{};
    f.lfHeight = height;
    f.lfWeight = FW_NORMAL;
    std::strncpy(f.lfFaceName, name, LF_FACESIZE - 1);
    return f;
}

TimecodeConfig Record(const char* face, LONG fps) {
    TimecodeConfig c{};
    c.signature = kTimecodeSignature;
    c.framesPerSecond = fps;
    c.fontSize = 30;
    c.logFont = Face(face, 30);
    return c;
}

} // namespace

TEST(StampPlacement, NineAnchorsPutTheBoxInFromTheEdges) {
    const StampBox box{20, 10};
    const struct {
        const char* anchor;
        int width;
        LONG x, y;
    } cases[] = {
        {"top-left", 100, 5, 3},
        {"top-center", 100, 40, 3},
        {"top-right", 100, 75, 3},
        {"center-left", 100, 5, 20},
        {"center", 100, 40, 20},
        {"center-right", 100, 75, 20},
        {"bottom-left", 100, 5, 37},
        {"bottom-center", 100, 40, 37},
        {"bottom-right", 100, 75, 37},
        // An odd pixel left over goes to the right of the box.
        {"bottom-center", 101, 40, 37},
        // A box wider than the frame overhangs both sides alike, the odd pixel on the left.
        {"top-center", 17, -2, 3},
    };
    for (const auto& c : cases) {
        const POINT p = AnchorCorner(c.anchor, 5, 3, box, c.width, 50);
        EXPECT_EQ(p.x, c.x) << c.anchor << " on " << c.width;
        EXPECT_EQ(p.y, c.y) << c.anchor << " on " << c.width;
    }
    EXPECT_EQ(AnchorNamed("bottom-centre"), std::optional<std::string>("bottom-center"));
    EXPECT_EQ(AnchorNamed("centre"), std::optional<std::string>("center"));
    EXPECT_EQ(AnchorNamed("middle"), std::nullopt);
    EXPECT_EQ(AnchorNamed("Bottom-Left"), std::nullopt);
}

TEST(StampPlacement, TheBoxIsMeasuredOnTheWidestTimecodeTheRangeShows) {
    // Noto Serif CJK draws its 1 narrower than its other digits: a time code
    // with ones is narrower, and the box is measured on the widest.
    const TimecodeConfig c = Record("Noto Serif CJK JP", 24);
    EXPECT_EQ(WidestTimecode(c.logFont, c, 0, 100), "00:00:00:00");
    EXPECT_GT(MeasureStamp(c.logFont, "00:00:00:00").width,
              MeasureStamp(c.logFont, "11:11:11:11").width);
    // Hours and frames take the digits the range needs.
    TimecodeConfig late = c;
    late.startHours = 99;
    late.startMinutes = 59;
    late.startSeconds = 59;
    EXPECT_EQ(WidestTimecode(c.logFont, late, 0, 30), "000:00:00:00");
    const TimecodeConfig fast = Record("Noto Serif CJK JP", 240);
    EXPECT_EQ(WidestTimecode(fast.logFont, fast, 0, 10), "00:00:00:000");
    // With digits all alike the widest is any time code of the range.
    const TimecodeConfig arial = Record("Arial", 24);
    EXPECT_EQ(MeasureStamp(arial.logFont, WidestTimecode(arial.logFont, arial, 0, 100)).width,
              MeasureStamp(arial.logFont, "01:23:45:17").width);
}

TEST(StampPlacement, ASizeInPercentAndAnAnchorResolveForEachFrameHeight) {
    const TimecodeConfig c = Record("Arial", 24);
    StampPlacement p;
    p.anchor = "bottom-right";
    p.marginX = FrameLength{40, false};
    p.marginY = FrameLength{3, true};
    p.sizePercent = 4;
    for (const auto& [width, height, size, margin] :
         {std::array<int, 4>{1920, 1080, 43, 32}, {2048, 858, 34, 26}, {640, 360, 14, 11}}) {
        const PlacedStamp s = ResolvePlacement(p, c, 10, {}, 0, 47, width, height);
        EXPECT_EQ(s.size, float(size)) << height;
        LOGFONTA font = c.logFont;
        font.lfHeight = size;
        const StampBox box = MeasureStamp(font, "00:00:00:00");
        EXPECT_EQ(s.box.width, box.width) << height;
        EXPECT_EQ(s.box.height, box.height) << height;
        EXPECT_EQ(s.x + s.box.width, width - 40) << height;
        EXPECT_EQ(s.y + s.box.height, height - margin) << height;
    }
    // Without an anchor only the size is the host's; value texts are measured as given.
    p.anchor.clear();
    EXPECT_EQ(ResolvePlacement(p, c, 10, {}, 0, 0, 100, 1000).size, 40.0f);
    p.anchor = "top-left";
    p.sizePercent.reset();
    const PlacedStamp v = ResolvePlacement(p, c, 20, {"v1", "v100"}, 0, 0, 100, 100);
    LOGFONTA font = c.logFont;
    font.lfHeight = 20;
    EXPECT_EQ(v.box.width, MeasureStamp(font, "v100").width);
    EXPECT_EQ(v.size, 20.0f);
}
