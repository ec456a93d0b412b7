// Everyday burn-ins with the installed command: one command on real plates,
// placed on the frame and timed from the plate. Positions are read back from
// the rendered pixels and sizes measured through the program's own GDI, so
// the expectations hold whatever the font's metrics are.
#include "app/StampPlacement.h"

#include "e2e/MovieProbe.h"
#include "e2e/Workspace.h"
#include "TestFrames.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

using namespace tempomark;
using namespace e2e;

namespace {

// A plate of one value in every channel.
Frame Flat(int w, int h, PixelType type, int channels, float value) {
    auto s = BitmapStorage::Create(type, WORD(w), WORD(h), channels);
    std::vector<float> v(size_t(w) * size_t(h) * size_t(channels), value);
    OIIO::convert_pixel_values(OIIO::TypeDesc::FLOAT, v.data(), TypeDescOf(type), s->Data(),
                               int(v.size()));
    return MakeFrame(std::move(s));
}

void Write(const Workspace& w, const std::string& name, const Frame& f) {
    std::string error;
    ASSERT_TRUE(WriteFrame(w / name, f, false, error)) << name << ": " << error;
}

Frame Read(const std::string& path) {
    Frame f;
    std::string error;
    EXPECT_TRUE(ReadFrame(path, f, error)) << path << ": " << error;
    return f;
}

// The smallest rectangle holding every pixel that differs, inclusive:
// {left, top, right, bottom}; left -1 when none does.
std::array<int, 4> Changed(const Frame& before, const Frame& after) {
    const BitmapStorage* a = before.bitmap->Storage();
    const BitmapStorage* b = after.bitmap->Storage();
    std::array<int, 4> box{-1, -1, -1, -1};
    const size_t bpp = a->BytesPerPixel();
    for (int y = 0; y < a->Height(); ++y) {
        for (int x = 0; x < a->Width(); ++x) {
            const size_t at = size_t(y) * a->BytesPerRow() + size_t(x) * bpp;
            if (std::memcmp(a->Data() + at, b->Data() + at, bpp) == 0) {
                continue;
            }
            box = box[0] < 0 ? std::array<int, 4>{x, y, x, y}
                             : std::array<int, 4>{std::min(box[0], x), std::min(box[1], y),
                                                  std::max(box[2], x), std::max(box[3], y)};
        }
    }
    return box;
}

// The box a burn in the default look measures, at a height in pixels.
StampBox DefaultBox(LONG height, const std::string& text) {
    LOGFONTA f{};
    f.lfHeight = height;
    f.lfWeight = FW_BOLD;
    f.lfOutPrecision = OUT_OUTLINE_PRECIS;
    f.lfQuality = PROOF_QUALITY;
    std::strcpy(f.lfFaceName, "Arial");
    return MeasureStamp(f, text);
}

// An EXR or DPX header's SMPTE time code, frames counted at rate.
void SetTimecode(Frame& f, long long frame, int rate) {
    const auto bcd = [](long long v) { return unsigned(v / 10 * 16 + v % 10); };
    const unsigned word = bcd(frame % rate) | bcd(frame / rate % 60) << 8 |
                          bcd(frame / rate / 60 % 60) << 16 | bcd(frame / rate / 3600) << 24;
    const unsigned tc[2] = {word, 0};
    f.imageSpec.attribute("smpte:TimeCode", OIIO::TypeTimeCode, tc);
}

std::string Name(const std::string& head, int f, const std::string& ext) {
    char name[64];
    std::snprintf(name, sizeof name, "%s.%04d.%s", head.c_str(), f, ext.c_str());
    return name;
}

} // namespace

TEST(BurnCommand, OneCommandCentresTheStampToThePixelOnEveryFrameSize) {
    for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{2048, 858}}) {
        Workspace w;
        const Frame plate = Flat(width, height, PixelType::UInt8, 3, 0.5f);
        Write(w, "plate.0001.png", plate);
        MustRun(w, "render -q -i plate.####.png -o c/o.####.png --anchor bottom-center");
        MustRun(w, "render -q -i plate.####.png -o d/o.####.png");
        const int size = int(std::lround(0.04 * height)), margin = int(std::lround(0.03 * height));
        const StampBox box = DefaultBox(size, "00:00:00:00");

        const auto c = Changed(plate, Read(w / "c/o.0001.png"));
        const int left = c[0], right = width - 1 - c[2];
        EXPECT_TRUE(right == left || right == left + 1) << left << " " << right << " on " << width;
        EXPECT_EQ(height - 1 - c[3], margin) << height;
        // The box the plug-in filled is the one the host measured.
        EXPECT_EQ(c[2] - c[0] + 1, box.width) << width;
        EXPECT_EQ(c[3] - c[1] + 1, box.height) << width;

        // Without an anchor: the default look, bottom-left, white on black.
        const Frame d = Read(w / "d/o.0001.png");
        const auto b = Changed(plate, d);
        EXPECT_EQ(b[0], margin) << width;
        EXPECT_EQ(height - 1 - b[3], margin) << width;
        EXPECT_EQ(b[2] - b[0] + 1, box.width) << width;
        const unsigned char* corner =
            d.bitmap->Storage()->Data() + size_t(b[3]) * size_t(width) * 3 + size_t(b[0]) * 3;
        EXPECT_EQ(int(corner[0]) + corner[1] + corner[2], 0) << "the box is black";
        bool white = false;
        for (int x = b[0]; x <= b[2] && !white; ++x) {
            const unsigned char* p = d.bitmap->Storage()->Data() +
                                     size_t((b[1] + b[3]) / 2) * size_t(width) * 3 + size_t(x) * 3;
            white = p[0] == 255 && p[1] == 255 && p[2] == 255;
        }
        EXPECT_TRUE(white) << "the text is white";
    }
}

TEST(BurnCommand, AProportionalFontsTimecodeKeepsItsBoxStill) {
    // Noto Serif CJK's 1 is narrower than its other digits, so the text's
    // width changes from frame to frame; the box's corner does not move.
    Workspace w;
    const Frame plate = Flat(320, 120, PixelType::UInt8, 3, 0.5f);
    for (int f = 1; f <= 12; ++f) {
        Write(w, Name("plate", f, "png"), plate);
    }
    MustRun(w, "render -q -i plate.####.png -o o/o.####.png --anchor bottom-right --margin 10 "
               "--size 20 --start 00:00:00:08 --fps 24 --font 'Noto Serif CJK JP'");
    std::vector<std::array<int, 4>> boxes;
    for (int f = 1; f <= 12; ++f) {
        boxes.push_back(Changed(plate, Read(w / Name("o/o", f, "png"))));
        EXPECT_EQ(boxes.back()[0], boxes.front()[0]) << "frame " << f;
        EXPECT_EQ(boxes.back()[3], 120 - 1 - 10) << "frame " << f;
        EXPECT_LE(boxes.back()[2], 320 - 1 - 10) << "frame " << f;
    }
    // 00:00:00:08 against 00:00:00:11: the text did get narrower.
    EXPECT_LT(boxes[3][2], boxes[0][2]);

    // An animated value holds its box still too, measured on every text the range shows.
    MustRun(w, "scene new v.json --input plate.####.png --output v/o.####.png --mode value "
               "--prefix 'take ' --anchor bottom-right --margin 10 --size 20");
    MustRun(w, "scene key v.json --track value --frame 1 --value 1");
    MustRun(w, "scene key v.json --track value --frame 12 --value 150");
    MustRun(w, "render v.json -q");
    const auto first = Changed(plate, Read(w / "v/o.0001.png"));
    int widest = 0;
    for (int f = 1; f <= 12; ++f) {
        const auto b = Changed(plate, Read(w / Name("v/o", f, "png")));
        EXPECT_EQ(b[0], first[0]) << "frame " << f;
        widest = std::max(widest, b[2]);
    }
    // "take 14.5" is wider than "take 150": the widest text reaches the margin, no text beyond.
    EXPECT_EQ(widest, 320 - 1 - 10);
}

TEST(BurnCommand, AnExrDataWindowGetsItsStampWhereAFullWindowDoes) {
    Workspace w;
    // The same picture twice: a patch of noise on a 320 x 180 frame, once
    // with the frame's every pixel, once cropped to the patch.
    const Frame patch = NoiseFrame(PixelType::Half, 4, 100, 60, 7);
    Frame full = Flat(320, 180, PixelType::Half, 4, 0.0f);
    const BitmapStorage* p = patch.bitmap->Storage();
    BitmapStorage* s = full.bitmap->Storage();
    for (int y = 0; y < 60; ++y) {
        std::memcpy(s->Data() + size_t(40 + y) * s->BytesPerRow() + 150 * s->BytesPerPixel(),
                    p->Data() + size_t(y) * p->BytesPerRow(), p->BytesPerRow());
    }
    Frame cropped = NoiseFrame(PixelType::Half, 4, 100, 60, 7);
    cropped.imageSpec.x = 150;
    cropped.imageSpec.y = 40;
    cropped.imageSpec.full_width = 320;
    cropped.imageSpec.full_height = 180;
    Write(w, "full.0001.exr", full);
    Write(w, "crop.0001.exr", cropped);
    MustRun(w, "render -q -i full.####.exr -o a/o.####.exr --start 01:00:00:00");
    MustRun(w, "render -q -i crop.####.exr -o b/o.####.exr --start 01:00:00:00");

    // The cropped frame's output, laid on its display window, is the full one's.
    const Frame a = Read(w / "a/o.0001.exr"), b = Read(w / "b/o.0001.exr");
    const OIIO::ImageSpec& bs = b.imageSpec;
    EXPECT_EQ(bs.x, 5); // the stamp widened the data window to its box, bottom-left
    EXPECT_EQ(bs.y + bs.height, 180 - 5);
    EXPECT_EQ(bs.x + bs.width, 250);
    EXPECT_EQ(bs.y, 40);
    Frame laid = Flat(320, 180, PixelType::Half, 4, 0.0f);
    const BitmapStorage* from = b.bitmap->Storage();
    BitmapStorage* to = laid.bitmap->Storage();
    for (int y = 0; y < from->Height(); ++y) {
        std::memcpy(to->Data() + size_t(bs.y + y) * to->BytesPerRow() +
                        size_t(bs.x) * to->BytesPerPixel(),
                    from->Data() + size_t(y) * from->BytesPerRow(), from->BytesPerRow());
    }
    EXPECT_EQ(Changed(a, laid)[0], -1) << "the two stamps differ";
    EXPECT_NE(Changed(full, a)[0], -1) << "nothing was stamped";
}

TEST(BurnCommand, FromPlateStampsThePlatesOwnTimecodesOnExrAndDpx) {
    const struct {
        const char* ext;
        int rate;          // what the time code counts at
        const char* named; // how the header names the rate
    } cases[] = {{"exr", 24, "24000/1001"}, {"dpx", 25, "25"}};
    for (const auto& c : cases) {
        Workspace w;
        for (int f = 1001; f <= 1004; ++f) {
            Frame plate = Flat(96, 40, PixelType::UInt16, 3, 0.4f + 0.1f * float(f - 1001));
            // 01:02:03:04 on the first frame, counting on.
            SetTimecode(plate, (3600 + 2 * 60 + 3) * c.rate + 4 + (f - 1001), c.rate);
            if (std::string(c.ext) == "exr") {
                const int rational[2] = {24000, 1001};
                plate.imageSpec.attribute("FramesPerSecond", OIIO::TypeRational, rational);
            } else {
                plate.imageSpec.attribute("dpx:FrameRate", float(c.rate));
            }
            Write(w, Name("plate", f, c.ext), plate);
        }
        const std::string in = std::string(" -i plate.####.") + c.ext + " --size 16 ";
        MustRun(w, "render -q" + in + "-o a/o.####." + c.ext + " --start from-plate");
        MustRun(w, "render -q" + in + "-o b/o.####." + c.ext + " --start 01:02:03:04 --fps " +
                       std::to_string(c.rate));
        MustRun(w, "render -q" + in + "-o c/o.####." + c.ext + " --start 01:02:03:05 --fps " +
                       std::to_string(c.rate));
        for (int f = 1001; f <= 1004; ++f) {
            EXPECT_EQ(Pixels(w / Name("a/o", f, c.ext)), Pixels(w / Name("b/o", f, c.ext)))
                << c.ext << " " << f;
            EXPECT_NE(Pixels(w / Name("a/o", f, c.ext)), Pixels(w / Name("c/o", f, c.ext)))
                << c.ext << " " << f;
        }
        // A plate whose own time code jumps is told, by frame; the stamp counts on.
        Frame jump = Flat(96, 40, PixelType::UInt16, 3, 0.6f);
        SetTimecode(jump, 5 * 3600 * c.rate, c.rate);
        std::string error;
        ASSERT_TRUE(WriteFrame(w / Name("plate", 1003, c.ext), jump, true, error)) << error;
        const CommandResult r =
            Tempomark(w.dir, "render -q" + in + "-o d/o.####." + c.ext + " --start from-plate");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("warning: frame 1003: the plate's own time code 05:00:00:00 does "
                             "not follow on from its first frame's 01:02:03:04 (here "
                             "01:02:03:06)"),
                  std::string::npos)
            << c.ext << ": " << r.err;
        EXPECT_EQ(r.err.find("frame 1002: the plate"), std::string::npos) << r.err;
    }
}

TEST(BurnCommand, NtscRatesCountWholeFramesAndMoviesRunAtTheExactRate) {
    Workspace w;
    for (int f = 1; f <= 26; ++f) {
        Write(w, Name("plate", f, "png"), Flat(64, 32, PixelType::UInt8, 3, float(f) / 40.0f));
    }
    const CommandResult ntsc =
        Tempomark(w.dir, "render -i plate.####.png -o a/o.####.png --rate 23.976 --size 12");
    ASSERT_EQ(ntsc.exitCode, 0) << ntsc.err;
    EXPECT_NE(ntsc.err.find("note: --rate 23.976 (24000/1001) counts as 24-frame non-drop time "
                            "code; a movie runs at 24000/1001"),
              std::string::npos)
        << ntsc.err;
    MustRun(w, "render -q -i plate.####.png -o b/o.####.png --rate 24 --size 12");
    MustRun(w, "render -q -i plate.####.png -o c/o.####.png --rate 25 --size 12");
    for (int f = 1; f <= 26; ++f) {
        EXPECT_EQ(Pixels(w / Name("a/o", f, "png")), Pixels(w / Name("b/o", f, "png"))) << f;
    }
    // Frame 25 is 00:00:01:00 at 24, 00:00:00:24 at 25.
    EXPECT_NE(Pixels(w / Name("a/o", 25, "png")), Pixels(w / Name("c/o", 25, "png")));

    MustRun(w, "render -q -i plate.####.png -o r.mov --rate 29.97 --frames 1-3");
    const MovieProbe direct = Probe(w / "r.mov");
    EXPECT_EQ(direct.rate.num, 30000);
    EXPECT_EQ(direct.rate.den, 1001);
    EXPECT_EQ(direct.tmcdTimecode, "00:00:00:00");
    MustRun(w, "scene new s.json --rate 24000/1001 --frames 1-3 --input plate.####.png --output "
               "s.mov --start 01:00:00:00");
    MustRun(w, "render s.json -q");
    const MovieProbe scene = Probe(w / "s.mov");
    EXPECT_EQ(scene.rate.num, 24000);
    EXPECT_EQ(scene.rate.den, 1001);
    EXPECT_EQ(scene.tmcdTimecode, "01:00:00:00");
}

TEST(BurnCommand, SourceAndRecordTimecodesBurnTogether) {
    Workspace w;
    for (int f = 1001; f <= 1002; ++f) {
        Frame plate = Flat(240, 60, PixelType::Half, 4, 0.3f);
        SetTimecode(plate, 14 * 3600 * 24 + f, 24);
        const int rational[2] = {24, 1};
        plate.imageSpec.attribute("FramesPerSecond", OIIO::TypeRational, rational);
        Write(w, Name("plate", f, "exr"), plate);
    }
    const std::string look = " --size 14 --margin 4";
    MustRun(w, "scene new s.json --input plate.####.exr --output both/o.####.exr --start "
               "from-plate --anchor bottom-left" +
                   look);
    MustRun(w, "scene add s.json --start 01:00:00:00 --anchor bottom-right" + look);
    MustRun(w, "render s.json -q");
    MustRun(w, "render s.json -q --filter 2 --box off -o record-plain/o.####.exr");
    // Each stamp alone, from scenes of their own.
    MustRun(w, "scene new src.json --input plate.####.exr --output src/o.####.exr --start "
               "from-plate --anchor bottom-left" +
                   look);
    MustRun(w, "scene new rec.json --input plate.####.exr --output rec/o.####.exr --start "
               "01:00:00:00 --anchor bottom-right" +
                   look);
    MustRun(w, "render src.json -q");
    MustRun(w, "render rec.json -q");
    for (int f = 1001; f <= 1002; ++f) {
        const Frame both = Read(w / Name("both/o", f, "exr"));
        const auto recordOnly = Changed(Read(w / Name("rec/o", f, "exr")), both);
        const auto sourceOnly = Changed(Read(w / Name("src/o", f, "exr")), both);
        // Beside the record stamp, only the source's on the left; and the other way round.
        EXPECT_LT(recordOnly[2], 120) << f;
        EXPECT_EQ(recordOnly[0], 4) << f;
        EXPECT_GE(sourceOnly[0], 120) << f;
        EXPECT_EQ(sourceOnly[2], 240 - 1 - 4) << f;
    }
    // A setting given to render reaches the filter named, for that render only.
    EXPECT_NE(Pixels(w / "record-plain/o.1001.exr"), Pixels(w / "both/o.1001.exr"));
    MustRun(w, "scene remove s.json --filter 1");
    EXPECT_NE(Tempomark(w.dir, "scene show s.json").out.find("Filter 1:"), std::string::npos);
    EXPECT_EQ(Tempomark(w.dir, "scene show s.json").out.find("Filter 2:"), std::string::npos);
}
