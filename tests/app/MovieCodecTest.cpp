// Which movies can be written: containers, codecs and their options.
#include "app/MovieCodec.h"

#include <gtest/gtest.h>

using namespace tempomark;

// Settings are codec, CRF and preset in that order. An empty codec takes the container's default,
// and ".MP4" shows that case does not matter. The name a user gives may differ from the encoder's:
// dnxhr is encoded by dnxhd.
TEST(MovieCodec, TheContainerChoosesTheCodecAndRefusesWhatItCannotHold) {
    struct Case {
        const char* path;
        MovieSettings settings;
        const char* encoder; // null: refused
        const char* message;
    } cases[] = {
        {"review.mov", {}, "prores_ks", ""},
        {"review.MP4", {}, "libx264", ""},
        {"review.mkv", {}, "ffv1", ""},
        {"review.mov", {"h264", 20, "fast"}, "libx264", ""},
        {"review.mov", {"dnxhr", {}, ""}, "dnxhd", ""},
        {"review.mkv", {"prores", {}, ""}, "prores_ks", ""},
        {"review.avi", {}, nullptr, "movies are written as .mov, .mp4 or .mkv"},
        {"review.mov",
         {"vp9", {}, ""},
         nullptr,
         "--codec vp9: no such codec; choose prores, h264, dnxhr, ffv1"},
        {"review.mp4", {"prores", {}, ""}, nullptr, "a .mp4 movie cannot hold ProRes 422 HQ"},
        {"review.mov", {"prores", 18, ""}, nullptr, "--crf applies to H.264, not to ProRes 422 HQ"},
        {"review.mkv", {"", {}, "slow"}, nullptr, "--preset applies to H.264, not to FFV1"},
        {"review.mp4", {"", 52, ""}, nullptr, "--crf takes 0 (lossless) to 51, not 52"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto plan = PlanMovie(c.path, c.settings, error);
        if (c.encoder != nullptr) {
            // Stops the test on an empty plan, since the next line dereferences it.
            ASSERT_TRUE(plan) << c.path << ": " << error;
            EXPECT_STREQ(plan->codec->encoder, c.encoder) << c.path;
        } else {
            EXPECT_FALSE(plan) << c.path;
            EXPECT_NE(error.find(c.message), std::string::npos) << c.path << ": " << error;
        }
    }
}

// 4:2:0 stores one chroma sample for each 2x2 block, so both sides must be even: 321x181 becomes
// 322x182, and 320x180 stays. The other codecs here keep odd sides.
TEST(MovieCodec, OnlyFourTwoZeroGrowsOddSidesByOne) {
    struct Case {
        const char* codec;
        int w, h, outW, outH;
    } cases[] = {
        {"h264", 321, 181, 322, 182}, {"h264", 320, 180, 320, 180},  {"prores", 321, 181, 321, 181},
        {"ffv1", 33, 17, 33, 17},     {"dnxhr", 257, 121, 257, 121},
    };
    for (const Case& c : cases) {
        // Zero is no valid size, so an output left unset shows up as a mismatch.
        int w = 0, h = 0;
        EncodedSize(*FindMovieCodec(c.codec), c.w, c.h, w, h);
        EXPECT_EQ(w, c.outW) << c.codec;
        EXPECT_EQ(h, c.outH) << c.codec;
    }
}

TEST(MovieCodec, MovieFilesAreKnownByTheirExtension) {
    // These names have no files behind them; the name alone decides, in either case. Being known
    // as a movie is wider than being writable: mxf and webm count here, though PlanMovie offers
    // .mov, .mp4 and .mkv.
    for (const char* p : {"a.mov", "dir/b.MKV", "c.mp4", "d.mxf", "e.webm"}) {
        EXPECT_TRUE(IsMovieFile(p)) << p;
    }
    // Just the last extension counts, so "c.mov.png" is a picture, and "mov" without a dot has no
    // extension.
    for (const char* p : {"a.exr", "b.####.png", "mov", "c.mov.png", ""}) {
        EXPECT_FALSE(IsMovieFile(p)) << p;
    }
}
