// Review movies made and read by the installed command, checked with FFmpeg's
// libraries: plates in, a movie with its time code burnt in and carried out.
#include "app/DisplayTransform.h"
#include "app/MoviePicture.h"

#include "e2e/MovieProbe.h"
#include "e2e/Workspace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace tempomark;
using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Both sides are even, so 4:2:0 movies hold the picture without padding. kFrames must agree with
// the 1-6 written out in kScene.
constexpr int kW = 160, kH = 96, kFrames = 6;

// A smooth plate that moves from frame to frame, as a camera's would.
Frame Plate(PixelType type, int channels, int f) {
    // Red runs from 0.15 towards 0.75 across, green from 0.2 towards 0.7 down, and blue swings
    // between 0.1 and 0.7 with the frame number. Integer plates therefore hold no pure white,
    // which Compare keeps for the stamp's text.
    auto s = BitmapStorage::Create(type, kW, kH, channels);
    std::vector<float> v(size_t(kW) * kH * size_t(channels));
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            float* p = &v[(size_t(y) * kW + size_t(x)) * size_t(channels)];
            const float rgb[3] = {0.15f + 0.6f * float(x) / kW, 0.2f + 0.5f * float(y) / kH,
                                  0.4f + 0.3f * std::sin(float(f) / 2.0f + float(x) / 17.0f)};
            for (int c = 0; c < channels; ++c) {
                p[c] = c < 3 ? rgb[c] : 1.0f;
            }
        }
    }
    if (type == PixelType::Half) {
        for (float& x : v) {
            x *= 1.5f; // scene-linear: some values above 1
        }
    }
    // The plate is computed in float and converted once at the end, so the same formula serves
    // 16-bit and half plates.
    OIIO::convert_pixel_values(OIIO::TypeDesc::FLOAT, v.data(), TypeDescOf(type), s->Data(),
                               int(v.size()));
    return MakeFrame(std::move(s));
}

// One kind of input plate: the file extension picks the format, and type and channels say what
// Plate() makes for it. Half also means scene-linear to the tests below.
struct PlateKind {
    const char* ext;
    PixelType type;
    int channels;
};
const PlateKind kPlates[] = {
    {"png", PixelType::UInt16, 3}, {"exr", PixelType::Half, 4}, {"dpx", PixelType::UInt16, 3}};

// Builds names such as plate.0003.exr. The frame is padded to four digits to match the #### fields
// in the render commands, and head may hold a folder, as in ref/r.
std::string Name(const char* head, int f, const char* ext) {
    char name[64];
    std::snprintf(name, sizeof name, "%s.%04d.%s", head, f, ext);
    return name;
}

// Writes frames 1 to kFrames. A failed ASSERT leaves only this helper, not the test that called
// it.
void WritePlates(const Workspace& w, const PlateKind& k) {
    for (int f = 1; f <= kFrames; ++f) {
        Frame frame = Plate(k.type, k.channels, f);
        // The pixels are held as 16-bit values, so the file's depth of 10 bits has to be asked for
        // through the image spec.
        if (std::string(k.ext) == "dpx") {
            frame.imageSpec.attribute("oiio:BitsPerSample", 10);
        }
        std::string error;
        ASSERT_TRUE(WriteFrame(w / Name("plate", f, k.ext), frame, false, error)) << error;
    }
}

// A failed read is recorded as a test failure, but the frame is still returned, so the caller
// carries on with whatever was read.
Frame Read(const std::string& path) {
    Frame f;
    std::string error;
    EXPECT_TRUE(ReadFrame(path, f, error)) << path << ": " << error;
    return f;
}

// The frame as the image-sequence job renders it from display-referred plates.
// Scene-linear plates are first made display-referred as the movie job does.
void RenderReference(const Workspace& w, const PlateKind& k) {
    std::string plates = std::string("plate.####.") + k.ext;
    // The transform is applied here directly with its default options, so the stamp is burnt into
    // display-referred PNG files by the image-sequence path. The movie job has to reach the same
    // picture in a single run.
    if (k.type == PixelType::Half) {
        std::string error;
        auto t = DisplayTransform::Make({}, error);
        ASSERT_TRUE(t) << error;
        for (int f = 1; f <= kFrames; ++f) {
            Frame display;
            ASSERT_TRUE(t->Apply(Read(w / Name("plate", f, k.ext)), display, error)) << error;
            ASSERT_TRUE(WriteFrame(w / Name("display", f, "png"), display, false, error)) << error;
        }
        plates = "display.####.png";
    }
    MustRun(w, "render s.json -q -i " + plates + " -o ref/r.####.png");
}

// Shorthand for the storage behind a frame, which must already hold a bitmap. Calls written
// e2e::Pixels are a different function, taking the path of a file.
const BitmapStorage& Pixels(const Frame& f) {
    return *f.bitmap->Storage();
}

// Gives one channel scaled to 0-1, so frames of different depth can be compared. It steps three
// channels per pixel and treats whatever is not UInt16 as 8-bit, so it suits only RGB frames of
// those two types.
double Channel(const BitmapStorage& s, int x, int y, int c) {
    const unsigned char* p =
        s.Data() + size_t(y) * s.BytesPerRow() + (size_t(x) * 3 + size_t(c)) * s.BytesPerChannel();
    if (s.Type() == PixelType::UInt16) {
        uint16_t v;
        // Copying the two bytes avoids reading a uint16_t through a byte pointer that need not be
        // aligned.
        std::memcpy(&v, p, 2);
        return v / 65535.0;
    }
    return *p / 255.0;
}

// Every plane of two pictures, row by row, byte for byte.
bool SamePlanes(const AVFrame& a, const AVFrame& b) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(a.format));
    if (a.format != b.format || a.width != b.width || a.height != b.height) {
        return false;
    }
    // Expects a planar format with three planes, luma first. For 160x96 in yuv420p the chroma
    // planes would be 80x48; AV_CEIL_RSHIFT rounds odd sizes up, so that the last column and row
    // are compared too.
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? a.height : AV_CEIL_RSHIFT(a.height, d->log2_chroma_h);
        // Bytes per sample are the bit depth rounded up: 8 bits take one byte, 10 and 16 bits take
        // two.
        const int bytes = (plane == 0 ? a.width : AV_CEIL_RSHIFT(a.width, d->log2_chroma_w)) *
                          ((d->comp[0].depth + 7) / 8);
        for (int y = 0; y < rows; ++y) {
            // Rows are compared one at a time because linesize may include padding, whose bytes
            // mean nothing and can differ between equal pictures.
            if (std::memcmp(a.data[plane] + y * a.linesize[plane],
                            b.data[plane] + y * b.linesize[plane], size_t(bytes)) != 0) {
                return false;
            }
        }
    }
    return true;
}

// The result of Compare(). The stamp is measured apart from the whole frame because a small
// unreadable stamp would hardly move the frame's mean.
struct Agreement {
    double meanError = 0;  // over the frame, 0-1
    double stampError = 0; // over the stamp's box
    int stampPixels = 0;   // in the box
    int misreadPixels = 0; // text read as box or box as text, at half grey
};

// How a decoded frame agrees with the reference, and whether its stamp reads the same.
Agreement Compare(const Frame& decoded, const Frame& reference, const Frame& plate) {
    const BitmapStorage &d = Pixels(decoded), &r = Pixels(reference), &p = Pixels(plate);
    Agreement a;
    double total = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            double err = 0, bright = 0;
            bool stamp = false, text = true;
            for (int c = 0; c < 3; ++c) {
                const double want = Channel(r, x, y, c);
                err += std::fabs(Channel(d, x, y, c) - want) / 3;
                bright += Channel(d, x, y, c) / 3;
                // No position is passed in: a pixel belongs to the stamp when the reference
                // differs from the unstamped plate in at least one channel. The plate must
                // therefore be the very one the reference was rendered from.
                stamp = stamp || std::fabs(want - Channel(p, x, y, c)) > 1e-9;
                // Text is what is pure white in the reference, in all three channels; other stamp
                // pixels count as box.
                text = text && want == 1.0;
            }
            total += err;
            if (stamp) {
                ++a.stampPixels;
                a.stampError += err;
                // The decoded pixel reads as text when its mean is above 0.5. The box colour
                // #202020 is 32/255, about 0.13, so white text and box lie far to either side and
                // codec noise alone should not flip them.
                a.misreadPixels += (bright > 0.5) != text ? 1 : 0;
            }
        }
    }
    a.meanError = total / (kW * kH);
    // With no stamp pixel found the divisor is 1 and the error stays 0, so callers must check
    // stampPixels as well.
    a.stampError /= std::max(1, a.stampPixels);
    return a;
}

// White text on a dark, opaque-looking box is what Compare() relies on to tell text from box. A
// change of these colours must be matched there.
const char* kScene = "scene new s.json --rate 24 --frames 1-6 --start 01:00:00:00 --fps 24 "
                     "--size 20 --position 6,6 --text-color '#FFFFFF' --back-color '#202020' "
                     "--box on";

} // namespace

// Every plate kind goes into every movie type. Tags and time code are checked through Probe(), and
// pictures against RenderReference(): exactly for the lossless codec, within error bounds for the
// others.
TEST(MovieCommand, PlatesBecomeReviewMoviesWithTheirTagsTimecodeAndStamp) {
    struct Movie {
        const char* name;
        const char* codec;
        const char* pixelFormat;
        double meanError, stampError; // bounds; 0 for lossless
    } movies[] = {
        {"review.mkv", "ffv1", "yuv444p16le", 0, 0},
        {"review.mov", "prores", "yuv422p10le", 0.004, 0.012},
        {"review.mp4", "h264", "yuv420p", 0.012, 0.025},
    };
    for (const PlateKind& k : kPlates) {
        Workspace w;
        WritePlates(w, k);
        MustRun(w, kScene);
        RenderReference(w, k);
        const std::string plates = std::string("plate.####.") + k.ext;
        for (const Movie& m : movies) {
            SCOPED_TRACE(std::string(k.ext) + " to " + m.name);
            const CommandResult r =
                Tempomark(w.dir, "render s.json -i " + plates + " -o " + m.name);
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const bool linear = k.type == PixelType::Half;
            const size_t said = r.out.find("colour: scene-linear frames from \"linear\" to "
                                           "\"Rec709\"");
            // Only half plates may announce a colour conversion; integer plates are taken as
            // display-referred already.
            EXPECT_EQ(said != std::string::npos, linear) << r.out;
            // For half plates this looks for a second mention after the first. For the others said
            // is npos, and npos + 1 wraps to 0, so the whole output is searched and must hold no
            // colour line.
            EXPECT_EQ(r.out.find("colour:", said + 1), std::string::npos) << "said once";

            const MovieProbe p = Probe(w / m.name);
            EXPECT_EQ(p.codec, m.codec);
            EXPECT_EQ(p.pixelFormat, m.pixelFormat);
            EXPECT_EQ(p.width, kW);
            EXPECT_EQ(p.height, kH);
            EXPECT_EQ(p.rate.num, 24);
            EXPECT_EQ(p.rate.den, 1);
            EXPECT_EQ(p.frames, kFrames);
            EXPECT_EQ(p.primaries + " " + p.transfer + " " + p.matrix + " " + p.range,
                      "bt709 bt709 bt709 tv");
            EXPECT_EQ(p.streamTimecode, "01:00:00:00");
            if (std::string(m.name) != "review.mkv") {
                EXPECT_EQ(p.tmcdTimecode, "01:00:00:00") << "a tmcd track";
            }
            for (int i = 0; i < p.frames; ++i) {
                // Pictures count from 0 and files from 1. Linear plates are replaced by their
                // display versions, since against the raw plate the colour conversion itself would
                // pass for stamp.
                const std::string platePath =
                    linear ? w / Name("display", i + 1, "png") : w / Name("plate", i + 1, k.ext);
                const Frame reference = Read(w / Name("ref/r", i + 1, "png"));
                std::string error;
                // For the lossless codec the reference is taken to the movie's own pixel format
                // and compared there, so rounding on a way back to RGB cannot blur the result.
                if (m.meanError == 0) {
                    AvFramePtr expected =
                        ToVideoPicture(reference, AVPixelFormat(p.pictures[size_t(i)]->format), kW,
                                       kH, AVCOL_TRC_BT709, error);
                    ASSERT_TRUE(expected) << error;
                    EXPECT_TRUE(SamePlanes(*p.pictures[size_t(i)], *expected)) << "frame " << i;
                    continue;
                }
                Frame decoded;
                ASSERT_TRUE(FromVideoPicture(*p.pictures[size_t(i)], decoded, error)) << error;
                const Agreement a = Compare(decoded, reference, Read(platePath));
                // An empty or tiny stamp would pass the two stamp checks below without proving
                // anything; 1500 of the frame's 15360 pixels is the least accepted.
                EXPECT_GT(a.stampPixels, 1500) << "frame " << i;
                EXPECT_LE(a.meanError, m.meanError) << "frame " << i;
                EXPECT_LE(a.stampError, m.stampError) << "frame " << i;
                EXPECT_EQ(a.misreadPixels, 0) << "frame " << i;
            }
        }
    }
}

namespace {

// A movie made by the ffmpeg tool, apart from the program: a moving test picture.
void MakeMovie(const Workspace& w, const std::string& name, const std::string& options) {
    // Makes 30 pictures at 24 fps, frames 0-29. The options stand before the output name, so
    // ffmpeg applies them to the output; name goes to the shell unquoted and must hold no spaces.
    const std::string cmd = "cd " + Quote(w.dir) +
                            " && ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=160x96:rate=24 "
                            "-frames:v 30 " +
                            options + " " + name;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// With no filters the decoded pictures reach the output unstamped. The range 0-29 covers the 30
// pictures MakeMovie() writes.
const char* kPassThrough =
    R"({"tempomark_scene": 1, "frame_rate": 24, "frame_range": [0, 29], "filters": []})";

// Joins the names of the files under one folder with spaces, without the folder, so that a test
// can compare a whole listing in one check. The order is the one Files() gives.
std::string Frames(const Workspace& w, const std::string& folder) {
    std::string names;
    for (const std::string& f : w.Files()) {
        if (f.rfind(folder + "/", 0) == 0) {
            names += (names.empty() ? "" : " ") + f.substr(folder.size() + 1);
        }
    }
    return names;
}

} // namespace

// Frame numbers follow from the time code: 01:00:00:00 at 24 fps is 3600 x 24 = 86400, so the 30
// pictures are frames 86400-86429.
TEST(MovieCommand, AMoviesOwnTimecodeStartsTheStampOnEveryFrame) {
    Workspace w;
    MakeMovie(w, "tc.mov", "-c:v libx264 -pix_fmt yuv420p -timecode 01:00:00:00");
    const CommandResult info = Tempomark(w.dir, "info tc.mov");
    ASSERT_EQ(info.exitCode, 0) << info.err;
    for (const char* line :
         {"Codec:        h264", "Size:         160x96", "Pixel format: yuv420p (8 bits)",
          "Rate:         24 fps (24/1)", "Frames:       30 (86400-86429)",
          "Time code:    01:00:00:00 at 24 fps"}) {
        EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
    }

    MustRun(w, "render -q -i tc.mov -o all/f.####.png --start from-plate");
    std::string all;
    for (int f = 86400; f <= 86429; ++f) {
        all += (all.empty() ? "f." : " f.") + std::to_string(f) + ".png";
    }
    // Comparing the complete listing catches missing, extra and misnumbered frames at once.
    EXPECT_EQ(Frames(w, "all"), all);

    // From frame 86410 on, each frame stamps what a scene started at 01:00:00:10 stamps.
    MustRun(w, "render -q -i tc.mov -o a/f.####.png --start from-plate --frames 86410-86414");
    // A burn without a scene has its own look; these scenes take it.
    const std::string look = " --anchor bottom-left --margin 3% --size 4% --text-color '#FFFFFF' "
                             "--back-color '#000000' --font Arial --weight bold";
    MustRun(w,
            "scene new b.json --rate 24 --frames 86410-86414 --start 01:00:00:10 --fps 24" + look);
    MustRun(w, "render b.json -q -i tc.mov -o b/f.####.png");
    // The control: a scene that starts one frame later, at 01:00:00:11. If its pixels matched as
    // well, the comparison with b could not detect a stamp that is off by one.
    MustRun(w,
            "scene new c.json --rate 24 --frames 86410-86414 --start 01:00:00:11 --fps 24" + look);
    MustRun(w, "render c.json -q -i tc.mov -o c/f.####.png");
    for (int f = 86410; f <= 86414; ++f) {
        const std::string name = "/f." + std::to_string(f) + ".png";
        EXPECT_EQ(e2e::Pixels(w / ("a" + name)), e2e::Pixels(w / ("b" + name))) << f;
        EXPECT_NE(e2e::Pixels(w / ("a" + name)), e2e::Pixels(w / ("c" + name))) << f;
        // A frame rendered as part of a short range must equal the same frame from the full run.
        EXPECT_EQ(e2e::Pixels(w / ("a" + name)), e2e::Pixels(w / ("all" + name))) << f;
    }

    // A movie out of it carries the time code its first frame shows, at the movie's rate.
    MustRun(w, "render -q -i tc.mov -o out.mov --start from-plate --frames 86424-86429");
    const MovieProbe p = Probe(w / "out.mov");
    EXPECT_EQ(p.frames, 6);
    // Frame 86424 lies 24 frames after 86400, one second at 24 fps, hence 01:00:01:00.
    EXPECT_EQ(p.tmcdTimecode, "01:00:01:00");
}

// H.264 pictures can be predicted from others, so reaching a frame by number may mean decoding
// earlier ones first. Ranges and jumps are compared with a straight run to show that the picture
// delivered is the one asked for.
TEST(MovieCommand, FramesAreReadByNumberExactlyAndKeepTheMoviesDepth) {
    Workspace w;
    MakeMovie(w, "clip.mp4", "-c:v libx264 -pix_fmt yuv420p");
    MakeMovie(w, "deep.mov", "-c:v prores_ks -pix_fmt yuv422p10le");
    WriteText(w / "p.json", kPassThrough);
    MustRun(w, "render p.json -q -i clip.mp4 -o all/f.####.png");
    MustRun(w, "render p.json -q -i clip.mp4 -o part/f.####.png --frames 10-19");
    // The list is deliberately out of order and has gaps, so the job cannot get by with reading
    // straight on from the first frame.
    MustRun(w, "render p.json -q -i clip.mp4 -o jumps/f.####.png --frames 25,3,17,4");
    EXPECT_EQ(Frames(w, "part"), "f.0010.png f.0011.png f.0012.png f.0013.png f.0014.png "
                                 "f.0015.png f.0016.png f.0017.png f.0018.png f.0019.png");
    EXPECT_EQ(Frames(w, "jumps"), "f.0003.png f.0004.png f.0017.png f.0025.png");
    // The comparisons below prove something only if neighbouring pictures differ; otherwise a read
    // off by one frame would go unnoticed.
    for (int f = 1; f < 30; ++f) {
        EXPECT_NE(e2e::Pixels(w / Name("all/f", f, "png")),
                  e2e::Pixels(w / Name("all/f", f - 1, "png")))
            << "the test picture moves at frame " << f;
    }
    for (const char* folder : {"part", "jumps"}) {
        for (const std::string& name : w.Files()) {
            if (name.rfind(std::string(folder) + "/", 0) == 0) {
                // The folder name and its slash are cut off, so part/f.0010.png is compared with
                // all/f.0010.png.
                EXPECT_EQ(e2e::Pixels(w / name),
                          e2e::Pixels(w / ("all/" + name.substr(std::strlen(folder) + 1))))
                    << name;
            }
        }
    }
    MustRun(w, "render p.json -q -i deep.mov -o d/f.####.tif --frames 0-1");
    // Starts as a type neither movie should give, so the check fails if the call leaves it unset.
    PixelType type = PixelType::Float;
    // 160 x 96 pixels of 3 channels at 2 bytes make 92160 bytes: the 10-bit movie comes out as
    // 16-bit and is not cut down to 8.
    EXPECT_EQ(e2e::Pixels(w / "d/f.0000.tif", &type).size(), size_t(160 * 96 * 3 * 2));
    EXPECT_EQ(type, PixelType::UInt16);
    e2e::Pixels(w / "all/f.0000.png", &type);
    EXPECT_EQ(type, PixelType::UInt8);
}

// SIGKILL cannot be caught, so there the finished name must be absent without help from cleanup.
// SIGINT can be handled, so in that case the temporary must be gone too.
TEST(MovieCommand, AKilledOrInterruptedJobLeavesNoMovieUnderItsName) {
    for (const int sig : {SIGKILL, SIGINT}) {
        Workspace w;
        // Three thousand frames keep the job busy long enough for the signal to arrive while it is
        // still writing.
        MustRun(w, "scene new k.json --rate 24 --frames 0-2999 --frame-size 640x360 --input ''");
        // The program is started directly and not through Tempomark(), whose shell would stand
        // between: pid must be the job itself, to be signalled and to have its own exit status
        // read.
        const pid_t pid = fork();
        if (pid == 0) {
            chdir(w.dir.c_str());
            execl(TEMPOMARK_INSTALLED, "tempomark", "render", "k.json", "-q", "-j", "2", "-o",
                  "out.mov", static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit ends the child without running the exit
            // handlers it copied from the test process.
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        // Wait until the movie is being written under its temporary name.
        bool writing = false;
        // Gives up after 600 waits of 20 ms, about 12 seconds, instead of hanging when no movie
        // appears.
        for (int i = 0; i < 600 && !writing; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (const std::string& f : w.Files()) {
                writing = writing ||
                          (f.rfind(".out.tempomark-", 0) == 0 && fs::file_size(w / f) > 100000);
            }
        }
        EXPECT_TRUE(writing);
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_FALSE(fs::exists(w / "out.mov")) << "signal " << sig;
        if (sig == SIGINT) {
            // 130 is 128 plus 2, the number of SIGINT. The job must exit by itself with that code,
            // not die of the signal.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
            EXPECT_EQ(w.Files(), std::vector<std::string>{"k.json"}) << "the temporary is gone";
        } else {
            EXPECT_TRUE(WIFSIGNALED(status));
        }
    }
}

// Exit code 2 stands for a request that cannot be carried out as written, 1 for a failure met with
// the files themselves. The last part covers an odd frame size, which is not an error.
TEST(MovieCommand, MistakesAreUsageErrorsAndFailuresGiveFfmpegsReason) {
    Workspace w;
    WritePlates(w, kPlates[0]);
    WriteText(w / "garbage.mov", "not a movie at all");
    WriteText(w / "exists.mov", "keep");
    MakeMovie(w, "clip.mov", "-c:v libx264 -pix_fmt yuv420p");
    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    } cases[] = {
        {"-i plate.####.png -o r.mov --codec vp9", 2, "--codec vp9: no such codec"},
        {"-i plate.####.png -o r.mp4 --codec prores", 2, "a .mp4 movie cannot hold ProRes 422 HQ"},
        {"-i plate.####.png -o r.avi", 2, "movies are written as .mov, .mp4 or .mkv"},
        {"-i plate.####.png -o r.mov --keep-going", 2, "--keep-going cannot make a movie"},
        {"-i plate.####.png -o o.####.png --codec prores", 2, "apply to movie outputs"},
        {"-i plate.####.png -o r.mov --codec dnxhr", 2,
         "DNxHR HQ needs frames of at least 256x120; these are 160x96"},
        {"-i plate.####.png -o r.mp4 --preset glacial", 2,
         "cannot open the libx264 encoder for \"WORK/r.mp4\": "},
        {"-i plate.####.png -o r.mov --display sRGB", 2, "apply to half and float frames"},
        {"-i plate.####.png -o r.mov --start from-plate", 2,
         "\"WORK/plate.####.png\" carries no time code"},
        {"-i clip.mov -o r.mov --frames 28-31", 2,
         "frame 30 is not in \"WORK/clip.mov\", which holds frames 0-29"},
        {"-i garbage.mov -o r.mov", 1,
         "cannot read \"WORK/garbage.mov\": Invalid data found when processing input"},
        {"-i plate.####.png -o exists.mov", 1,
         "the movie \"WORK/exists.mov\" exists; use --overwrite to replace it"},
    };
    for (const Case& c : cases) {
        const CommandResult r = Tempomark(w.dir, "render -q " + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        // Messages spell out full paths, so WORK in the expected text goes through Named() before
        // the search.
        EXPECT_NE(r.err.find(w.Named(c.message)), std::string::npos) << c.args << "\n" << r.err;
    }
    for (const std::string& f : w.Files()) {
        // The refused cases write to names starting with r., and a temporary made from such a name
        // would contain it too. Input files added to this test must avoid that text.
        EXPECT_EQ(f.find("r."), std::string::npos) << f << " was left behind";
    }
    EXPECT_EQ(Slurp(w / "exists.mov"), "keep");

    // An odd size, which 4:2:0 cannot hold, is padded and said.
    std::string error;
    // Only the size matters here: 161x97 rounds up to the even 162x98.
    auto odd = BitmapStorage::Create(PixelType::UInt8, 161, 97, 3);
    ASSERT_TRUE(WriteFrame(w / "odd.png", MakeFrame(std::move(odd)), false, error)) << error;
    const CommandResult r = Tempomark(w.dir, "render -i odd.png -o odd.mp4");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("frames of 161x97 padded to 162x98"), std::string::npos) << r.out;
    EXPECT_EQ(Probe(w / "odd.mp4").width, 162);
}
