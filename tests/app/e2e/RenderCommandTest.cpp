// The installed command on real image sequences and its error paths.
#include "app/ImageIO.h"

#include "e2e/Workspace.h"
#include "TempDir.h"
#include "TestFrames.h"
#include "WriterProcesses.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tempomark;
namespace fs = std::filesystem;
using namespace e2e;

namespace {

// The frames are 64x40; sizes and value counts in the expected messages below depend on that.
Frame Noise(PixelType type, int channels, int seed) {
    return NoiseFrame(type, channels, 64, 40, seed);
}

// Writes first to last, both included, with the frame number as the noise seed, so that frames can
// be told apart and a mix-up shows in the pixels.
void WriteSequence(const Workspace& w, const std::string& head, const std::string& ext,
                   PixelType type, int channels, int first, int last) {
    for (int f = first; f <= last; ++f) {
        char name[256];
        std::snprintf(name, sizeof name, "%s.%04d.%s", head.c_str(), f, ext.c_str());
        std::string error;
        ASSERT_TRUE(WriteFrame(w / name, Noise(type, channels, f), false, error)) << error;
    }
}

// Replaces whatever the file held. The folder must exist already, which is why tests create out/
// before they put a file there.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// An empty filter list leaves pixels alone, so outputs can be compared directly with inputs. The
// range 1-3 is the set of frames rendered when --frames is not given.
const char* kPassThrough =
    R"({"tempomark_scene": 1, "frame_rate": 24, "frame_range": [1, 3], "filters": []})";

} // namespace

// Help must succeed and print to standard output for each command listed, while a missing command
// or an unknown option is a usage error with exit code 2.
TEST(RenderCommand, HelpOnEveryCommand) {
    Workspace w;
    for (const char* args :
         {"--help", "render --help", "scene --help", "scene new --help", "scene set --help",
          "scene key --help", "scene add --help", "scene remove --help", "scene show --help",
          "info --help", "fonts --help", "farm --help", "farm plan --help", "farm slurm --help",
          "farm status --help", "farm wait --help", "farm retry --help"}) {
        const CommandResult r = Tempomark(w.dir, args);
        EXPECT_EQ(r.exitCode, 0) << args;
        EXPECT_NE(r.out.find("Usage:"), std::string::npos) << args;
    }
    const CommandResult version = Tempomark(w.dir, "--version");
    EXPECT_EQ(version.exitCode, 0);
    // Compared whole, so a change of the program's version has to be made here too.
    EXPECT_EQ(version.out, "tempomark 2.5.0\n");
    EXPECT_EQ(Tempomark(w.dir, "").exitCode, 2);
    EXPECT_EQ(Tempomark(w.dir, "render --no-such-option").exitCode, 2);
}

// Takes one format for each of 8-bit, 16-bit and half. The input pattern uses #### and the output
// %04d, so both spellings of a frame field are exercised.
TEST(RenderCommand, SequencesPassThroughBitForBitInTheirOwnPixelType) {
    struct Case {
        const char* ext;
        PixelType type;
        int channels;
    } cases[] = {
        {"png", PixelType::UInt8, 3}, {"tif", PixelType::UInt16, 3}, {"exr", PixelType::Half, 4}};
    for (const Case& c : cases) {
        Workspace w;
        WriteSequence(w, "plate", c.ext, c.type, c.channels, 1, 3);
        WriteText(w / "s.json", kPassThrough);
        const std::string args =
            std::string("render s.json -q -i plate.####.") + c.ext + " -o out/shot.%04d." + c.ext;
        const CommandResult r = Tempomark(w.dir, args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (int f = 1; f <= 3; ++f) {
            const std::string n = "000" + std::to_string(f) + "." + c.ext;
            // Pixels are compared, not file bytes, since the headers of a rewritten file may
            // differ.
            EXPECT_EQ(Pixels(w / ("out/shot." + n)), Pixels(w / ("plate." + n))) << n;
        }
    }
}

// Each case gets a fresh workspace with three plates and a pass-through scene, which its setup
// then damages. After the run the complete file listing is checked, so an unexpected leftover
// fails as surely as a wrong message.
TEST(RenderCommand, ErrorsNameTheFrameAndLeaveNoPartialFile) {
    // The message is looked for inside standard error, with WORK standing for the workspace. An
    // empty message matches anything and is used by the cases that succeed.
    struct Case {
        const char* name;
        std::function<void(const Workspace&)> setup;
        std::string args;
        int exitCode;
        std::string message;
        std::vector<std::string> outputs; // what out/ holds afterwards
    } cases[] = {
        // Holes are found before any work: nothing is rendered, or with
        // --keep-going everything else is.
        {"missing input",
         [](const Workspace& w) { fs::remove(w / "plate.0002.png"); },
         "render s.json -q -j 1 -i plate.####.png -o out/o.####.png",
         1,
         "1 input frame is missing from \"WORK/plate.####.png\": 2\ntempomark: no frame rendered",
         {}},
        {"missing input, keep going",
         [](const Workspace& w) { fs::remove(w / "plate.0002.png"); },
         "render s.json -q --keep-going -i plate.####.png -o out/o.####.png",
         1,
         "1 input frame is missing from \"WORK/plate.####.png\": 2 (skipped)",
         {"out/o.0001.png", "out/o.0003.png"}},
        {"hole in a sequence found on disk",
         [](const Workspace& w) { fs::remove(w / "plate.0002.png"); },
         "render -q -i plate.####.png -o out/o.####.png",
         1,
         "1 input frame is missing from \"WORK/plate.####.png\": 2",
         {}},
        {"frames that do not exist",
         [](const Workspace&) {},
         "render s.json -q --frames 1-999999 -i plate.####.png -o out/o.####.png",
         1,
         "999996 input frames are missing from \"WORK/plate.####.png\": 4-999999",
         {}},
        {"truncated input",
         [](const Workspace& w) {
             // Half the file leaves the header readable but the pixel data short. Frames 1 and 2
             // are whole and must still be written.
             fs::resize_file(w / "plate.0003.png", fs::file_size(w / "plate.0003.png") / 2);
         },
         "render s.json -q -i plate.####.png -o out/o.####.png",
         1,
         "frame 3: cannot read \"WORK/plate.0003.png\": ",
         {"out/o.0001.png", "out/o.0002.png"}},
        {"existing output",
         [](const Workspace& w) {
             // The obstacle is frame 2, yet frame 1 must not appear either: existing outputs are
             // looked for before the first frame is written.
             fs::create_directory(w / "out");
             WriteText(w / "out/o.0002.png", "mine");
         },
         "render s.json -q -i plate.####.png -o out/o.####.png",
         1,
         "the output \"WORK/out/o.0002.png\" (frame 2) exists; use --overwrite",
         {"out/o.0002.png"}},
        {"output over input",
         [](const Workspace&) {},
         "render s.json -q -i plate.####.png -o ./plate.%04d.png",
         1,
         "would overwrite an input frame",
         {}},
        {"unwritable output folder",
         [](const Workspace& w) { WriteText(w / "out", "a file"); },
         "render s.json -q -i plate.####.png -o out/o.####.png",
         1,
         "cannot make the output folder \"WORK/out\"",
         {}},
        {"output folder in a read-only file system",
         [](const Workspace&) {},
         "render s.json -q -i plate.####.png -o /proc/o.####.png",
         1,
         "/proc",
         {}},
        {"bad scene JSON",
         [](const Workspace& w) { WriteText(w / "s.json", "{\n\"frame_rate\": 24,\n}"); },
         "render s.json -q -i plate.####.png -o out/o.####.png",
         2,
         "s.json: line 3, column 1: not valid JSON",
         {}},
        {"scene of the wrong shape",
         [](const Workspace& w) {
             WriteText(
                 w / "s.json",
                 R"({"tempomark_scene": 1, "frame_rate": 24, "frame_range": [1, 3], "filters": [{"class_id": 5}]})");
         },
         "render s.json -q -i plate.####.png -o out/o.####.png",
         2,
         "s.json: at /filters/0/class_id: expected an array",
         {}},
        {"bad frame list",
         [](const Workspace&) {},
         "render s.json -q --frames 3-1 -i plate.####.png -o out/o.####.png",
         2,
         "the range ends before it starts",
         {}},
        {"empty frame list",
         [](const Workspace&) {},
         "render s.json -q --frames '' -i plate.####.png -o out/o.####.png",
         2,
         "the frame list is empty",
         {}},
        {"a step past every frame",
         [](const Workspace&) {},
         "render s.json -q --frames 1-3x9223372036854775807 -i plate.####.png -o out/o.####.png",
         0,
         "",
         {"out/o.0001.png"}},
        {"frame list beyond 64 bits",
         [](const Workspace&) {},
         "render s.json -q --frames 1-99999999999999999999 -i plate.####.png -o out/o.####.png",
         2,
         "expected a frame number or a range",
         {}},
        {"two frame fields",
         [](const Workspace&) {},
         "render s.json -q -i plate.####.png -o 'out/f.##.##.png'",
         2,
         "the file pattern \"WORK/out/f.##.##.png\" has more than one frame field",
         {}},
        {"a frame field too wide for a frame number",
         [](const Workspace&) {},
         "render s.json -q -i plate.####.png -o out/o.########################################.png",
         2,
         "has a frame field of 40 digits; a frame number has at most 10",
         {}},
        {"a 250-byte output name",
         [](const Workspace&) {},
         "render s.json -q -i plate.####.png -o out/" + std::string(241, 'n') + ".####.png",
         0,
         "",
         {"out/" + std::string(241, 'n') + ".0001.png",
          "out/" + std::string(241, 'n') + ".0002.png",
          "out/" + std::string(241, 'n') + ".0003.png"}},
        {"a name longer than the file system takes",
         [](const Workspace&) {},
         "render s.json -q -j 1 -i plate.####.png -o out/" + std::string(247, 'n') + ".####.png",
         1,
         "frame 1: cannot write \"WORK/out/" + std::string(247, 'n') +
             ".0001.png\": File name too long",
         {}},
        {"truncated 10-bit DPX",
         [](const Workspace& w) {
             // The case needs DPX plates besides the PNG ones. Frame 1 stays whole, so
             // --keep-going has one frame to deliver.
             for (int f = 1; f <= 3; ++f) {
                 const std::string path = w / ("plate.000" + std::to_string(f) + ".dpx");
                 OIIO::ImageSpec header(64, 40, 3, OIIO::TypeDesc::UINT16);
                 header.attribute("oiio:BitsPerSample", 10);
                 auto out = OIIO::ImageOutput::create(path);
                 const std::vector<uint16_t> v(64 * 40 * 3, 0x5A5A);
                 ASSERT_TRUE(out->open(path, header) &&
                             out->write_image(OIIO::TypeDesc::UINT16, v.data()));
                 out->close();
             }
             // The message's numbers follow from this: 64 x 40 pixels at 4 bytes are 10240, plus
             // 8192 bytes before them makes 18432; cut by 100, the file has 18332.
             fs::resize_file(w / "plate.0002.dpx", fs::file_size(w / "plate.0002.dpx") - 100);
             fs::resize_file(w / "plate.0003.dpx", 2048); // the header alone
         },
         "render s.json -q --keep-going -i plate.####.dpx -o out/o.####.dpx",
         1,
         "frame 2: cannot read \"WORK/plate.0002.dpx\": the file is cut short: 64x40 pixels of "
         "10-bit "
         "DPX data from byte 8192 needs 18432 bytes, the file has 18332 (skipped)\ntempomark: "
         "frame "
         "3: cannot read \"WORK/plate.0003.dpx\": the file is cut short",
         {"out/o.0001.dpx"}},
        {"a tiny PNG claiming 20000x20000 pixels",
         [](const Workspace& w) {
             // Plate 2 exists already, so the copy must be allowed to replace it. The claim has to
             // be refused from the header and the file's size, before memory is set aside for such
             // a picture.
             fs::copy_file(TEMPOMARK_TEST_DATA "/claims-20000x20000.png", w / "plate.0002.png",
                           fs::copy_options::overwrite_existing);
         },
         "render s.json -q -i plate.####.png -o out/o.####.png",
         1,
         "frame 2: cannot read \"WORK/plate.0002.png\": the header claims 20000x20000 pixels (1.1 "
         "GB "
         "of pixel data), more than a png file of 68 bytes can hold",
         {"out/o.0001.png"}},
        {"a FIFO named like a frame",
         [](const Workspace& w) {
             // The plate is removed first, as mkfifo fails on an existing name. Opening a FIFO for
             // reading normally waits for a writer, so a job that did not check the kind of file
             // could hang here.
             fs::remove(w / "plate.0002.png");
             mkfifo((w / "plate.0002.png").c_str(), 0600);
         },
         "render s.json -q -i plate.####.png -o out/o.####.png",
         1,
         "frame 2: cannot read \"WORK/plate.0002.png\": it is a FIFO, not an image file",
         {"out/o.0001.png"}},
        {"an endless device named like a frame",
         [](const Workspace& w) {
             // The link points to a device that delivers zeros without end, so reading it to the
             // end of file would never finish.
             fs::remove(w / "plate.0002.png");
             fs::create_symlink("/dev/zero", w / "plate.0002.png");
         },
         "render s.json -q -i plate.####.png -o out/o.####.png",
         1,
         "frame 2: cannot read \"WORK/plate.0002.png\": it is a device, not an image file",
         {"out/o.0001.png"}},
        {"a scene whose range ends at the largest frame",
         [](const Workspace& w) {
             // 2147483647 is the largest 32-bit signed integer. A loop that steps past the last
             // frame before testing for the end would overflow.
             WriteText(
                 w / "edge.json",
                 R"({"tempomark_scene": 1, "frame_rate": 4800, "frame_range": [2147483646, 2147483647], "frame_size": [8, 8], "filters": []})");
         },
         "render edge.json -q -o out/o.##########.png",
         0,
         "",
         {"out/o.2147483646.png", "out/o.2147483647.png"}},
        {"a scene range as wide as 32 bits allow",
         [](const Workspace& w) {
             // From -2147483647 to 2147483647 there are 4294967295 frames, more than a signed
             // 32-bit count can hold. Only frame 0 is asked for, so the job is small if the range
             // is not walked.
             WriteText(
                 w / "wide.json",
                 R"({"tempomark_scene": 1, "frame_rate": 4800, "frame_range": [-2147483647, 2147483647], "frame_size": [8, 8], "filters": []})");
         },
         "render wide.json -q --frames 0 -o out/o.##########.png",
         0,
         "",
         {"out/o.0000000000.png"}},
        {"the largest frame size a scene takes",
         [](const Workspace& w) {
             // 65535 x 65535 is 4294836225 pixels, beyond a signed 32-bit integer. The job must
             // work out the memory needed and refuse before it renders.
             WriteText(
                 w / "big.json",
                 R"({"tempomark_scene": 1, "frame_rate": 24, "frame_range": [1, 2], "frame_size": [65535, 65535], "filters": []})");
         },
         "render big.json -q -o out/o.####.png",
         1,
         "frames of 65535x65535 pixels need 44 GB of memory each, more than the ",
         {}},
    };
    for (const Case& c : cases) {
        Workspace w;
        WriteSequence(w, "plate", "png", PixelType::UInt8, 3, 1, 3);
        WriteText(w / "s.json", kPassThrough);
        c.setup(w);
        // Listed after setup, so that files it added or removed count as input and only the
        // command's own effect is measured.
        const auto before = w.Files();
        const CommandResult r = Tempomark(w.dir, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(w.Named(c.message)), std::string::npos) << c.name << ": " << r.err;
        // Inputs untouched, the expected outputs only: no temporary, no partial file.
        std::vector<std::string> expected;
        for (const std::string& f : before) {
            // What lay in out/ beforehand is left out because c.outputs names everything expected
            // there, files from setup included. A plain file called out does not match the slash
            // and stays in the list.
            if (f.rfind("out/", 0) != 0) {
                expected.push_back(f);
            }
        }
        for (const std::string& f : c.outputs) {
            expected.push_back(f);
        }
        std::sort(expected.begin(), expected.end());
        // Comparing the full listing also catches hidden temporaries.
        EXPECT_EQ(w.Files(), expected) << c.name;
    }
    // The existing output kept its bytes.
    Workspace w;
    WriteSequence(w, "plate", "png", PixelType::UInt8, 3, 1, 2);
    WriteText(w / "s.json", kPassThrough);
    fs::create_directory(w / "out");
    WriteText(w / "out/o.0001.png", "mine");
    // Frame 1 is in the way, so the job is refused and the file keeps its text; with --overwrite
    // the same job replaces it.
    EXPECT_EQ(Tempomark(w.dir, "render s.json -q --frames 1-2 -i plate.####.png -o out/o.####.png")
                  .exitCode,
              1);
    EXPECT_EQ(Slurp(w / "out/o.0001.png"), "mine");
    EXPECT_EQ(Tempomark(w.dir, "render s.json -q --overwrite --frames 1-2 -i plate.####.png -o "
                               "out/o.####.png")
                  .exitCode,
              0);
    EXPECT_EQ(Pixels(w / "out/o.0001.png"), Pixels(w / "plate.0001.png"));
}

// Renders frames 1001-1012 once whole and once as three separate jobs, then compares the files
// byte for byte. A stamp worked out from a frame's place in its job, and not from its number,
// would differ.
TEST(RenderCommand, ASplitRangeStampsByteForByteWhatTheWholeJobStamps) {
    Workspace w;
    MustRun(w, "scene new s.json --rate 24 --frames 1001-1012 --frame-size 160x90 "
               "--output whole/f.####.png");
    // A time code that rolls over a second inside the range, on a moving, growing stamp.
    MustRun(w, "scene set s.json --start 00:59:59:20 --fps 24 --size 18 --position 4,60");
    // The x track runs from 2 to 70 over the whole range, so a chunk starting at 1005 has to
    // evaluate keys that lie outside it.
    MustRun(w, "scene key s.json --track x --frame 1001 --value 2");
    MustRun(w, "scene key s.json --track x --frame 1012 --value 70");
    MustRun(w, "scene key s.json --track size --frame 1012 --value 26");
    // Without -o the scene's own output is used, which is whole/. The chunks below override it.
    MustRun(w, "render s.json -q");
    // Chunks as a farm runs them: each a job of its own, in any order.
    for (const char* chunk : {"1009-1012", "1001-1004", "1005-1008"}) {
        // Frame 1001 shows 00:59:59:20, so 1005 shows 01:00:00:00: the second chunk begins exactly
        // on the rollover, and a job that restarted its count would show it there.
        MustRun(w, std::string("render s.json -q --frames ") + chunk + " -o split/f.####.png");
    }
    for (int f = 1001; f <= 1012; ++f) {
        const std::string name = "/f." + std::to_string(f) + ".png";
        const std::string whole = Slurp(w / ("whole" + name));
        // Slurp() returns an empty string for a file that cannot be read, and two empty strings
        // would compare equal.
        ASSERT_FALSE(whole.empty()) << name;
        EXPECT_EQ(Slurp(w / ("split" + name)), whole) << name;
    }
    // Every frame stamps something of its own, so a frame counted wrong shows.
    EXPECT_NE(Pixels(w / "whole/f.1004.png"), Pixels(w / "whole/f.1005.png"));
    // Both pairs, 1004/1005 and 1008/1009, lie across the borders between chunks, where an error
    // of one frame is likeliest.
    EXPECT_NE(Pixels(w / "whole/f.1008.png"), Pixels(w / "whole/f.1009.png"));
}

// Filter instances made alike from one scene, stamping frames on several
// threads at once, each its frames in order: every frame comes out as one
// instance stamps it, over keys that move, grow and recolour the stamp.
TEST(RenderCommand, SeveralRenderLanesStampByteForByteWhatOneLaneStamps) {
    // One lane renders the reference into one/, then up to four lanes render the same scene into
    // four/. The verbose report is read to be sure that several lanes really worked.
    Workspace w;
    MustRun(w, "scene new s.json --rate 24 --frames 1-36 --frame-size 960x540 "
               "--output one/f.####.png");
    // The time code starts at 00:59:59:12 on frame 1, so it rolls over to 01:00:00:00 on frame 13,
    // inside the range.
    MustRun(w, "scene set s.json --start 00:59:59:12 --fps 24 --size 40 --position 10,200 "
               "--box on --back-color '#102030'");
    // The tracks start and end at different frames: x and colour span 1-36, y has keys at 12 and
    // 30, size at 1 and 20. The lanes therefore work on frames where different tracks are moving.
    MustRun(w, "scene key s.json --track x --frame 1 --value 10");
    MustRun(w, "scene key s.json --track x --frame 36 --value 700");
    MustRun(w, "scene key s.json --track y --frame 12 --value 120 --interpolation smooth");
    MustRun(w, "scene key s.json --track y --frame 30 --value 400");
    MustRun(w, "scene key s.json --track size --frame 1 --value 30 --interpolation smooth");
    MustRun(w, "scene key s.json --track size --frame 20 --value 90");
    MustRun(w, "scene key s.json --track text-color --frame 1 --value '#FF0000'");
    MustRun(w, "scene key s.json --track text-color --frame 36 --value '#00FF80'");
    // A stamp the host places: every lane places it on its own filters.
    MustRun(w, "scene add s.json --start 01:00:00:00 --anchor bottom-right --size 5%");
    // The reference uses four jobs but one render thread, so reading and writing may overlap while
    // the stamping stays in a single lane.
    MustRun(w, "render s.json -q -j 4 --render-threads 1");
    const CommandResult r =
        Tempomark(w.dir, "render s.json -v -j 12 --render-threads 4 -o four/f.####.png");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int opened = 0, used = 0;
    const size_t at = r.out.find("Render lanes: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // sscanf returns the number of values it read, so 2 means that both counts were found in the
    // report.
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "Render lanes: %d opened, %d of them stamped",
                          &opened, &used),
              2);
    // As many as the frames in flight leave room for (each lane's working copy
    // of an 8-bit frame takes more than two frames' worth).
    EXPECT_GE(opened, 2);
    // --render-threads 4 is an upper limit; the lower bound above leaves room for a job that opens
    // fewer.
    EXPECT_LE(opened, 4);
    EXPECT_GE(used, 2) << "the frames went to one lane only; nothing was compared";
    // Told once, however many lanes placed it.
    size_t placed = 0;
    // Starting one character after the last hit finds each further mention, so a line repeated by
    // every lane would be counted.
    for (size_t p = r.out.find("Placed "); p != std::string::npos;
         p = r.out.find("Placed ", p + 1)) {
        ++placed;
    }
    EXPECT_EQ(placed, 1u) << r.out;
    for (int f = 1; f <= 36; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "/f.%04d.png", f);
        const std::string one = Slurp(w / (std::string("one") + name));
        // A missing reference would read as empty and could match a missing output, so it is ruled
        // out first.
        ASSERT_FALSE(one.empty()) << name;
        EXPECT_EQ(Slurp(w / (std::string("four") + name)), one) << name;
    }
    // Neighbouring frames must differ, or lanes that swapped frames would pass unnoticed.
    EXPECT_NE(Pixels(w / "one/f.0011.png"), Pixels(w / "one/f.0012.png"));
}

// Three ways a plug-in can be wrong: no such file, a file that is not a library, and a real shared
// library that is not this plug-in. All must exit with 3, apart from usage errors and failed
// frames.
TEST(RenderCommand, AMissingOrForeignPluginIsAClearError) {
    Workspace w;
    WriteText(w / "not-a-plugin.flt", "plain text");
    struct Case {
        std::string args, message;
    } cases[] = {
        {"--plugin nowhere/TEMPOMARK.FLT info",
         "the plug-in \"nowhere/TEMPOMARK.FLT\" does not exist"},
        {"--plugin not-a-plugin.flt info", "not-a-plugin.flt"},
        {"--plugin /lib/x86_64-linux-gnu/libz.so.1 info", "libz.so.1"},
    };
    for (const Case& c : cases) {
        const CommandResult r = Tempomark(w.dir, c.args);
        EXPECT_EQ(r.exitCode, 3) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// Burns one stamp into noise plates of three pixel types and finds the rectangle of changed pixels
// by comparing input and output. The edges must fit the requested position and size, and agree
// across all the types.
TEST(RenderCommand, TheStampChangesItsBoxAndNothingElseInEveryPixelType) {
    struct Case {
        const char* ext;
        PixelType type;
        int channels;
    } cases[] = {
        {"png", PixelType::UInt8, 3}, {"tif", PixelType::UInt16, 4}, {"exr", PixelType::Half, 4}};
    // Gathers one rectangle per frame, six in all, for the comparison at the end.
    std::vector<std::array<int, 4>> boxes;
    for (const Case& c : cases) {
        Workspace w;
        WriteSequence(w, "plate", c.ext, c.type, c.channels, 1, 2);
        ASSERT_EQ(Tempomark(w.dir, "scene new s.json --rate 24 --frames 1-2").exitCode, 0);
        ASSERT_EQ(Tempomark(w.dir, "scene set s.json --size 16 --position 5,7 --text-color "
                                   "'#FFFF00' --back-color '#000080' --start 00:00:10:00 --fps 24")
                      .exitCode,
                  0);
        const CommandResult r = Tempomark(w.dir, std::string("render s.json -q -i plate.####.") +
                                                     c.ext + " -o out/o.####." + c.ext);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (int f = 1; f <= 2; ++f) {
            const std::string n = ".000" + std::to_string(f) + "." + c.ext;
            Frame in, out;
            std::string error;
            ASSERT_TRUE(ReadFrame(w / ("plate" + n), in, error)) << error;
            ASSERT_TRUE(ReadFrame(w / ("out/o" + n), out, error)) << error;
            const BitmapStorage* si = in.bitmap->Storage();
            const BitmapStorage* so = out.bitmap->Storage();
            // Type and channels are checked before the scan, because it uses the output's row and
            // pixel sizes to index both pictures.
            ASSERT_EQ(so->Type(), c.type);
            ASSERT_EQ(so->Channels(), c.channels);
            // The rectangle of every pixel that changed.
            std::array<int, 4> box = {so->Width(), so->Height(), -1, -1};
            // The rectangle starts inside out, with its minimum at the frame's size and its
            // maximum at -1, so the first changed pixel sets all four edges. If nothing changed,
            // the position checks below fail.
            for (int y = 0; y < so->Height(); ++y) {
                for (int x = 0; x < so->Width(); ++x) {
                    const size_t at =
                        size_t(y) * so->BytesPerRow() + size_t(x) * so->BytesPerPixel();
                    // The whole pixel is compared, alpha included where there is one.
                    if (std::memcmp(si->Data() + at, so->Data() + at, so->BytesPerPixel()) != 0) {
                        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                               std::max(box[3], y)};
                    }
                }
            }
            // The box starts exactly at the stamp's position.
            EXPECT_EQ(box[0], 5) << c.ext;
            EXPECT_EQ(box[1], 7) << c.ext;
            EXPECT_GT(box[2], 5 + 40) << c.ext; // "00:00:10:00" at 16 pixels
            EXPECT_LT(box[2], 5 + 16 * 11) << c.ext;
            EXPECT_GT(box[3], 7 + 8) << c.ext;
            // 7 + 32 is 39, the last row of a 40-row frame, so the box has to end above the
            // frame's bottom edge.
            EXPECT_LT(box[3], 7 + 32) << c.ext;
            boxes.push_back(box);
        }
    }
    // The same stamp in every pixel type.
    for (const auto& b : boxes) {
        // The second frame shows a different time code, but its box must have the same size and
        // place as the first.
        EXPECT_EQ(b, boxes.front());
    }
}

// Builds the remains of a killed job by hand, lets --skip-existing finish it, and compares the
// result with a run that was never interrupted.
TEST(RenderCommand, SkipExistingFinishesAnInterruptedJobAsOneUninterruptedJob) {
    Workspace w;
    WriteSequence(w, "plate", "exr", PixelType::Half, 4, 1, 6);
    MustRun(w, "scene new s.json --rate 24 --frames 1-6 --input plate.####.exr --output "
               "out/o.####.exr --size 12 --position 3,4");
    MustRun(w, "render s.json -q -o whole/o.####.exr");

    // The aftermath of a killed run: some outputs whole, one zero-length, one
    // unreadable, one missing, and hidden temporaries of a dead writer and of a live one.
    MustRun(w, "render s.json -q --frames 1-3,6");
    // Frame 1 is complete and must be left alone; its time of writing, checked after the run,
    // shows whether it was.
    const auto written = fs::last_write_time(w / "out/o.0001.exr");
    fs::resize_file(w / "out/o.0002.exr", 0);
    WriteText(w / "out/o.0003.exr", "not an image");
    // A temporary is tied to the process that writes it, so one is made for a process that has
    // ended and one for this test, which is alive. The paths are made relative because w / name
    // puts the workspace in front again.
    const std::string deadTemp =
        fs::relative(TemporaryOf(EndedProcessId(), w / "out/o.0004.exr"), w.dir).string();
    const std::string liveTemp =
        fs::relative(TemporaryOf(getpid(), w / "out/o.0005.exr"), w.dir).string();
    WriteText(w / deadTemp, "half a frame");
    WriteText(w / liveTemp, "being written");

    const CommandResult r = Tempomark(w.dir, "render s.json --skip-existing -j 2");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("frame 2: the output is incomplete (zero-length)"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("frame 3: the output is incomplete (unreadable"), std::string::npos)
        << r.err;
    // Only the ended process's file may be counted here; the other one belongs to a writer that is
    // still running.
    EXPECT_NE(r.err.find("removed 1 hidden temporaries"), std::string::npos) << r.err;
    // The four are the damaged frames 2 and 3 and the missing 4 and 5. Frames 1 and 6 are the two
    // complete ones.
    EXPECT_NE(r.out.find("Rendered 4 frames to "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("; 2 were complete already"), std::string::npos) << r.out;
    EXPECT_EQ(fs::last_write_time(w / "out/o.0001.exr"), written); // skipped, not rewritten

    // Byte for byte the uninterrupted job's files; the live writer's temporary stays.
    EXPECT_TRUE(fs::exists(w / liveTemp));
    // Removed by hand so that the count below sees nothing but outputs.
    fs::remove(w / liveTemp);
    for (int f = 1; f <= 6; ++f) {
        const std::string name = "o.000" + std::to_string(f) + ".exr";
        EXPECT_TRUE(Slurp(w / ("out/" + name)) == Slurp(w / ("whole/" + name))) << name;
    }
    // The iterator lists hidden files too, so six entries mean that no temporary is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(w / "out"), fs::directory_iterator()), 6);

    // A second run finds all outputs complete and must succeed without rendering, so a resumed job
    // can be repeated freely.
    const CommandResult again = Tempomark(w.dir, "render s.json --skip-existing");
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("Nothing to render: all 6 outputs are complete"), std::string::npos)
        << again.out;
    // One option keeps finished outputs and the other replaces them, so giving both is a usage
    // error.
    EXPECT_EQ(Tempomark(w.dir, "render s.json --skip-existing --overwrite").exitCode, 2);
}

// Unlike the test before it, this one really kills a running job, then checks that the resumed job
// keeps every finished file and ends with the same bytes as an uninterrupted one.
TEST(RenderCommand, AJobKilledMidwayResumesToTheBytesOfOneUninterruptedJob) {
    Workspace w;
    // Large frames make each one slow enough for the kill to land between the second output and
    // the eighth.
    MustRun(w, "scene new s.json --rate 24 --frames 1-8 --output out/o.####.png --frame-size "
               "3840x2160");
    MustRun(w, "render s.json -q -o whole/o.####.png");
    // Started by fork and exec so that SIGKILL hits the job itself and not a shell around it. The
    // child leaves through _exit when chdir or execl fails.
    const pid_t job = fork();
    if (job == 0) {
        if (chdir(w.dir.c_str()) != 0) {
            _exit(126);
        }
        execl(TEMPOMARK_INSTALLED, TEMPOMARK_INSTALLED, "render", "s.json", "-q", "-j", "2",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Bounds the wait, so a job that never writes frame 2 cannot hang the test. The steady clock
    // is not moved by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(w / "out/o.0002.png") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(job, SIGKILL);
    // Waits until the job is really gone, so the folder no longer changes while it is listed, and
    // its process number stops counting as a live one.
    waitpid(job, nullptr, 0);
    // With the last frame present there would be little or nothing left to resume, and the test
    // would prove nothing.
    ASSERT_FALSE(fs::exists(w / "out/o.0008.png")) << "the job ended before it was killed";
    // The outputs the killed job finished, by the file each is: rendering one
    // again would rename a new file into its place.
    std::map<std::string, ino_t> finished;
    for (const auto& e : fs::directory_iterator(w / "out")) {
        const std::string name = e.path().filename().string();
        struct stat st {};
        // Names with a leading dot are temporaries, not finished outputs, and must not be counted.
        if (name[0] != '.' && stat(e.path().c_str(), &st) == 0) {
            finished[name] = st.st_ino;
        }
    }

    const CommandResult r = Tempomark(w.dir, "render s.json --skip-existing");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The two numbers add up to eight: with three outputs finished before the kill, the report
    // must say 5 rendered and 3 complete.
    EXPECT_NE(r.out.find("Rendered " + std::to_string(8 - finished.size()) + " frames to " + w.dir +
                         "/out; " + std::to_string(finished.size()) + " were complete already"),
              std::string::npos)
        << r.out;
    for (const auto& [name, inode] : finished) {
        struct stat st {};
        // The same inode number means that the file was left in place. Equal bytes alone would not
        // tell, since a rerender gives the same bytes.
        ASSERT_EQ(stat((w / ("out/" + name)).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_ino, inode) << name << " was rendered again";
    }
    // The very files of the uninterrupted job, and nothing else: the killed
    // job's hidden temporaries are gone.
    std::vector<std::string> out, whole;
    for (const auto& e : fs::directory_iterator(w / "out")) {
        out.push_back(e.path().filename().string());
        EXPECT_TRUE(Slurp(e.path().string()) == Slurp(w / ("whole/" + out.back()))) << out.back();
    }
    for (const auto& e : fs::directory_iterator(w / "whole")) {
        whole.push_back(e.path().filename().string());
    }
    // Directory listings come in no fixed order, so both are sorted before they are compared.
    std::sort(out.begin(), out.end());
    std::sort(whole.begin(), whole.end());
    EXPECT_EQ(out, whole);
}

// Cleaning up goes by the writing process: leftovers of an ended one are deleted, while those of a
// running one stay, even for a frame this job writes itself.
TEST(RenderCommand, TemporariesOfEndedJobsGoAndThoseOfLiveJobsStay) {
    Workspace w;
    WriteSequence(w, "plate", "png", PixelType::UInt8, 3, 1, 3);
    WriteText(w / "s.json", kPassThrough);
    fs::create_directory(w / "out");
    const pid_t ended = EndedProcessId();
    // The process has to stay alive through both commands below, so it is killed only after the
    // second has returned.
    const pid_t running = RunningProcess();
    // What a job killed while writing fifteen frames leaves, and a live job's own.
    std::vector<std::string> leftovers;
    for (int f = 1; f <= 15; ++f) {
        // These belong to outputs named x, which this job does not make, so they can only be
        // recognised by their folder and their ended writer.
        leftovers.push_back(TemporaryOf(ended, w / ("out/x." + std::to_string(f) + ".png")));
        WriteText(leftovers.back(), std::string(1000, 'x'));
    }
    // The hard case: a live writer's temporary for o.0001.png, a frame the second command renders
    // as well.
    const std::string live = TemporaryOf(running, w / "out/o.0001.png");
    WriteText(live, "being written");
    // Even a job refused for an existing output clears them first.
    WriteText(w / "out/o.0002.png", "mine");
    const CommandResult refused =
        Tempomark(w.dir, "render s.json -i plate.####.png -o out/o.####.png");
    // The job fails because of o.0002.png, yet must report the cleanup: fifteen files of 1000
    // bytes are the 15 KB in the message.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find(w.Named(
                  "removed 15 hidden temporaries (15 KB) that ended jobs left in WORK/out")),
              std::string::npos)
        << refused.err;
    const CommandResult r =
        Tempomark(w.dir, "render s.json -q --overwrite -i plate.####.png -o out/o.####.png");
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Standard error must be empty, as the refused job has already removed the leftovers and there
    // is nothing more to report.
    EXPECT_EQ(r.err, "");
    for (const std::string& f : leftovers) {
        EXPECT_FALSE(fs::exists(f)) << f;
    }
    EXPECT_TRUE(fs::exists(live));
    EXPECT_EQ(Pixels(w / "out/o.0002.png"), Pixels(w / "plate.0002.png"));
}

// Half values written to PNG lose precision and range. By default the job warns for each frame and
// succeeds; with --strict it fails instead. The second part covers a loss that already happened in
// the input.
TEST(RenderCommand, WhatOutputsLoseIsToldEachFrameAndStrictRefusesIt) {
    Workspace w;
    WriteSequence(w, "plate", "exr", PixelType::Half, 3, 1, 3); // values from 1.0 up to 16
    WriteText(w / "s.json", kPassThrough);
    const CommandResult r =
        Tempomark(w.dir, "render s.json -q -i plate.####.exr -o out/o.####.png");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (int f = 1; f <= 3; ++f) {
        EXPECT_NE(r.err.find("frame " + std::to_string(f) + ": warning: writing \"" + w.dir +
                             "/out/o.000" + std::to_string(f) + ".png\": "),
                  std::string::npos)
            << r.err;
    }
    // 7,680 is the number of values in one frame: 64 x 40 pixels with 3 channels.
    EXPECT_NE(r.err.find(" of 7,680 values cannot be had back: the png format stores R half as "
                         "uint8, G half as uint8, B half as uint8 (--strict refuses such frames)"),
              std::string::npos)
        << r.err;
    const CommandResult strict =
        Tempomark(w.dir, "render s.json -q --strict -i plate.####.exr -o strict/o.####.png");
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_NE(strict.err.find(w.Named("frame 1: cannot write \"WORK/strict/o.0001.png\": ")),
              std::string::npos)
        << strict.err;
    EXPECT_NE(strict.err.find("(refused: --strict)"), std::string::npos) << strict.err;
    // The folder itself is made, since is_empty would throw if it were missing, but no frame or
    // temporary may be in it.
    EXPECT_TRUE(fs::is_empty(w / "strict"));

    // A lossy input compression: the outputs are written losslessly, and the job says so once.
    Workspace d;
    for (int f = 1; f <= 3; ++f) {
        // The plates are written with a lossy compression on purpose; the job has to notice it
        // from the files it reads.
        WriteOptions dwaa;
        dwaa.compression = "dwaa";
        std::string error;
        ASSERT_TRUE(WriteFrame(d / ("dw.000" + std::to_string(f) + ".exr"),
                               Noise(PixelType::Half, 4, f), dwaa, error))
            << error;
    }
    WriteText(d / "s.json", kPassThrough);
    const CommandResult dw = Tempomark(d.dir, "render s.json -q -i dw.####.exr -o out/o.####.exr");
    EXPECT_EQ(dw.exitCode, 0) << dw.err;
    // The whole of standard error is compared, so the note must come once for the three frames and
    // no other warning may join it.
    EXPECT_EQ(dw.err, "tempomark: note: the input's dwaa compression is lossy; outputs are written "
                      "with zip, which keeps every value (--compression chooses)\n");
    for (int f = 1; f <= 3; ++f) {
        const std::string n = ".000" + std::to_string(f) + ".exr";
        // Both sides are read back from files, so this compares with the plate as decoded after
        // its lossy compression, not with the original noise.
        EXPECT_EQ(Pixels(d / ("out/o" + n)), Pixels(d / ("dw" + n))) << n;
    }
}
