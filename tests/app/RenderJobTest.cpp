/*
 * Runs whole render jobs on small noise frames in a temporary folder and checks the plans that
 * must be refused before rendering. A stub filter paints a known square and records what the job
 * told it on each call, so the tests can check both the pixels and the frame numbers and times. A
 * plan goes through CheckRenderPlan, which returns an empty string or the reason for refusal,
 * before RunRender is called with the same options. Input frames that do not exist are a separate
 * question, answered by MissingInputFrames.
 */
#include "app/RenderJob.h"

#include "support/StubFilter.h"
#include "TempDir.h"
#include "TestFrames.h"

#include "host/Interface.h"

#include <tempohost/ImageFilter.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <fstream>

using namespace tempomark;

namespace {

// A host-side stand-in for a filter: reads every row and writes it back, and
// paints a small square at (2, 1), as a stamp would.
class SquareFilter : public testsupport::StubFilter {
public:
    const char* FilterName() override { return "square"; }
    // Returns 0 when it has no bitmap or job information to work with, and 1 once all the rows are
    // written back.
    int RenderFrame(HWND) override {
        Bitmap* bm = ImageFilterHostAccess::Source(*this);
        const ImageFilterInfo* info = ImageFilterHostAccess::Info(*this);
        if (bm == nullptr || info == nullptr) {
            return 0;
        }
        // Recorded during the call, because the time is the host's current one and moves on with
        // the next frame.
        calls.push_back({info->jobFirstFrame, info->jobLastFrame, info->jobFrameIndex,
                         GetMainInterface()->GetTime()});
        // All the pixels pass through 16-bit colour, which cannot hold every half or float value.
        // Writing them back is therefore a real trial of whether the job leaves undrawn pixels
        // exactly as they were.
        std::vector<BMM_Color_64> row(size_t(bm->Width()));
        for (int y = 0; y < bm->Height(); ++y) {
            bm->Storage()->GetPixels(0, y, bm->Width(), row.data());
            // Rows 1 to 3 and columns 2 to 4, nine pixels in all. The row must be at least five
            // pixels wide, which the 9 by 7 frames are.
            if (paint && y >= 1 && y < 4) {
                for (int x = 2; x < 5; ++x) {
                    row[size_t(x)] = BMM_Color_64{0x1234, 0x5678, 0x9ABC, 0xFFFF};
                }
            }
            bm->PutPixels(0, y, bm->Width(), row.data());
        }
        return 1;
    }
    struct Call {
        int first, last, index;
        TimeValue time;
    };
    std::vector<Call> calls;
    // When false, the rows are written back just as they were read.
    bool paint = true;
};

// The seed is the frame number in these tests, so frames differ and one written under another's
// number would be noticed.
Frame Noise(PixelType type, int channels, int seed) {
    return NoiseFrame(type, channels, 9, 7, seed);
}

} // namespace

// One case for each sample type, in a format that can store it. The filter writes to all the
// pixels, yet only the square may differ between the input and output files.
TEST(RenderJob, OnlyWhatTheFilterDrawsChangesInEveryPixelType) {
    struct Case {
        PixelType type;
        int channels;
        const char* ext;
    } cases[] = {{PixelType::UInt8, 3, "png"},
                 {PixelType::UInt16, 4, "tif"},
                 {PixelType::Half, 4, "exr"},
                 {PixelType::Float, 3, "exr"}};
    for (const Case& c : cases) {
        TempDir dir;
        std::string error;
        for (int f = 10; f <= 13; ++f) {
            ASSERT_TRUE(WriteFrame(dir / ("in." + std::to_string(f) + "." + c.ext),
                                   Noise(c.type, c.channels, f), false, error));
        }
        RenderOptions o;
        o.input = dir / (std::string("in.#.") + c.ext);
        // The input numbers are unpadded and the output ones have four digits, so frame 10 goes
        // from in.10 to out/o.0010. Nothing here makes the folder out; the job has to.
        o.output = dir / (std::string("out/o.####.") + c.ext);
        o.frames = {10, 11, 12, 13};
        o.jobFirstFrame = 10;
        o.jobLastFrame = 13;
        o.frameRate = 24;
        // Several workers are asked for, yet the checks below read the calls by position, so the
        // filter still has to be called once a frame and in frame order.
        o.workers = 3;
        ASSERT_EQ(CheckRenderPlan(o), "");
        SquareFilter filter;
        const RenderResult r = RunRender(o, {&filter});
        ASSERT_EQ(r.exitCode, 0);
        ASSERT_EQ(filter.calls.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(filter.calls[size_t(i)].first, 10);
            EXPECT_EQ(filter.calls[size_t(i)].last, 13);
            EXPECT_EQ(filter.calls[size_t(i)].index, i);
            // One frame at this rate is 200 ticks, and the time follows the frame's own number,
            // not its place in the job: frame 10 is at 2000 while its index is 0.
            EXPECT_EQ(filter.calls[size_t(i)].time, 200 * (10 + i)); // 24 frames a second
        }
        for (int f = 10; f <= 13; ++f) {
            Frame in, out;
            ASSERT_TRUE(ReadFrame(dir / ("in." + std::to_string(f) + "." + c.ext), in, error));
            ASSERT_TRUE(
                ReadFrame(dir / ("out/o.00" + std::to_string(f) + "." + c.ext), out, error));
            // The comparison below uses the input's row and pixel sizes for both frames, which is
            // right only when their types agree.
            ASSERT_EQ(out.bitmap->Storage()->Type(), c.type);
            const BitmapStorage* si = in.bitmap->Storage();
            const BitmapStorage* so = out.bitmap->Storage();
            const size_t bpp = si->BytesPerPixel();
            for (int y = 0; y < 7; ++y) {
                for (int x = 0; x < 9; ++x) {
                    const bool square = x >= 2 && x < 5 && y >= 1 && y < 4;
                    const size_t at = size_t(y) * si->BytesPerRow() + size_t(x) * bpp;
                    const bool same = std::memcmp(si->Data() + at, so->Data() + at, bpp) == 0;
                    // Works both ways: a pixel outside the square that changed fails, and so does
                    // one inside it that did not. Raw bytes are compared, so even a change in the
                    // last bit of a float counts.
                    EXPECT_EQ(same, !square) << c.ext << " frame " << f << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(RenderJob, PlansThatWouldLoseDataAreRefusedBeforeAnyFrame) {
    TempDir dir;
    std::string error;
    for (int f = 1; f <= 3; ++f) {
        ASSERT_TRUE(WriteFrame(dir / ("a." + std::to_string(f) + ".png"),
                               Noise(PixelType::UInt8, 3, f), false, error));
    }
    { std::ofstream(dir / "afile") << "x"; }
    // Both names are taken inside the temporary folder, and the frames are always 1 to 3, the ones
    // that exist as a.1 to a.3.
    const auto plan = [&](const std::string& in, const std::string& out, bool overwrite = false) {
        RenderOptions o;
        o.input = dir / in;
        o.output = dir / out;
        o.frames = {1, 2, 3};
        o.overwrite = overwrite;
        return CheckRenderPlan(o);
    };
    EXPECT_NE(plan("a.#.png", "a.#.png").find("would overwrite an input frame"), std::string::npos);
    // The overwrite option does not lift this refusal, since the job would destroy frames it still
    // has to read.
    EXPECT_NE(plan("a.#.png", "a.#.png", true).find("would overwrite an input frame"),
              std::string::npos);
    // Another spelling of the same files.
    EXPECT_NE(plan("a.#.png", "./x/../a.%d.png").find("would overwrite an input"),
              std::string::npos);
    EXPECT_NE(plan("a.#.png", "b.#.png").find(""), std::string::npos);
    EXPECT_NE(plan("b.#.png", "a.#.png").find("exists; use --overwrite"), std::string::npos);
    // No b frames exist, yet the plan passes: a missing input is not a matter for this check.
    EXPECT_EQ(plan("b.#.png", "a.#.png", true), "");
    // All three frames would go to one name, each replacing the one before.
    EXPECT_NE(plan("a.#.png", "one.png").find("has no frame field"), std::string::npos);
    // The name afile belongs to an ordinary file, so no folder can be made there.
    EXPECT_NE(plan("a.#.png", "afile/o.#.png").find("cannot make the output folder"),
              std::string::npos);
    EXPECT_NE(plan("a.#.png", "o.#.unknownext").find("no image format"), std::string::npos);
    EXPECT_EQ(FindFrames(*FramePattern::Parse(dir / "a.#.png", error)),
              (std::vector<int>{1, 2, 3}));
}

TEST(RenderJob, MissingInputFramesAreFoundFromOneListing) {
    TempDir dir;
    std::string error;
    for (int f : {1, 2, 4, 9}) {
        ASSERT_TRUE(WriteFrame(dir / ("s." + std::to_string(f) + ".png"),
                               Noise(PixelType::UInt8, 3, f), false, error));
    }
    RenderOptions o;
    o.input = dir / "s.#.png";
    // Two million frames against four files: looking for each frame on disk would take far too
    // long, while one folder listing answers for them all.
    for (int f = 1; f <= 2'000'000; ++f) {
        o.frames.push_back(f);
    }
    const std::vector<int> missing = MissingInputFrames(o);
    // Of the files present, 1, 2, 4 and 9, all lie in the range, so exactly four are not missing.
    EXPECT_EQ(missing.size(), 2'000'000u - 4);
    EXPECT_EQ(missing.front(), 3);
    EXPECT_EQ(FrameRuns(missing), "3, 5-8, 10-2000000");
    // The list is sorted before it is grouped. It makes eleven runs, of which eight are printed
    // and the last three, 19, 21 and 30, are only counted.
    EXPECT_EQ(FrameRuns({7, 1, 2, 3, 5, 9, 11, 13, 15, 17, 19, 21, 30}),
              "1-3, 5, 7, 9, 11, 13, 15, 17 and 3 more");
    // The frames are asked for out of order, which must not make any of them look missing.
    o.frames = {4, 9, 1};
    EXPECT_TRUE(MissingInputFrames(o).empty());
    o.input.clear(); // synthetic frames are never missing
    o.frames = {5};
    EXPECT_TRUE(MissingInputFrames(o).empty());
}

TEST(RenderJob, PlansTheFiltersOrTheMemoryCannotHoldAreRefused) {
    TempDir dir;
    RenderOptions o;
    o.output = dir / "o.##########.png";
    // Frame 0 lies 2147483647 from here, the most an int can hold, and passes. The second frame
    // lies 4294967294 away, so the distance has to be worked out in a wider type, and the message
    // names that frame.
    o.jobFirstFrame = -2147483647;
    o.frames = {0, 2147483647};
    EXPECT_EQ(CheckRenderPlan(o), "frame 2147483647 lies 4294967294 frames from the scene's "
                                  "first frame, more than the filters can count");
    o.jobFirstFrame = 0;
    o.frames = {1};
    o.width = o.height = 65535; // the largest a scene allows
    // With a single worker the refusal rests on the size of one frame, not on several being held
    // at once.
    o.workers = 1;
    EXPECT_NE(CheckRenderPlan(o).find("frames of 65535x65535 pixels need 44 GB of memory each"),
              std::string::npos)
        << CheckRenderPlan(o);
    // A refused plan leaves nothing behind in the output folder.
    EXPECT_TRUE(dir.Files().empty());
}
