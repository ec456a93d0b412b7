// Scenes made, edited, shown and rendered through the installed command.
#include "app/ImageIO.h"
#include "app/Scene.h"

#include "e2e/Workspace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace tempomark;
namespace fs = std::filesystem;
using namespace e2e;

namespace {} // namespace

// Drives one scene file through new, set, key and show, then checks it three ways: the text that
// show prints, the fields that LoadScene reads back, and refused edits that must leave the file
// byte for byte as it was. The steps build on each other, so a changed option early on alters the
// expected text and bits further down.
TEST(SceneCommand, NewSetKeyAndShowSpeakInPlainWords) {
    Workspace w;
    MustRun(w, "scene new s.json --rate 25 --frames 1001-1010 --frame-size 64x48");
    // The command line goes through a shell, so the colour needs its single quotes: an unquoted #
    // at the start of a word would begin a shell comment and drop the remaining options. Show
    // reports some values in another form: the colour 10,20,30 comes back as #0A141E and bold as
    // weight 700.
    MustRun(w, "scene set s.json --start 01:00:00:00 --fps 25 --size 20 --position 4,-3 "
               "--text-color '#FF8000' --back-color 10,20,30 --box off --font 'DejaVu Sans' "
               "--weight bold --italic on --prefix 'Take ' --mode value --value 2.5");
    // Track names match without regard to case: x finds the track that show prints as "X".
    MustRun(w, "scene key s.json --track x --frame 1005 --value 40");
    MustRun(w, "scene key s.json --track Size --frame 1010 --value bits:0x7FC01234 "
               "--interpolation constant");
    const CommandResult show = Tempomark(w.dir, "scene show s.json");
    ASSERT_EQ(show.exitCode, 0) << show.err;
    // The strings are matched as substrings, so the order of the lines is not tested, but the runs
    // of spaces inside each one are. The 192 ticks a frame are 4800 / 25.
    for (const char* line : {
             "Scene: 25 frames a second (192 ticks a frame), frames 1001 to 1010",
             "input:  synthetic frames of 64x48",
             "mode:        value (prefix and number)",
             "start:       01:00:00:00 at 25 frames a second",
             "prefix:      \"Take \"",
             "value:       2.5",
             "position:    4, -3 px",
             "size:        20",
             "text colour: #FF8000",
             "back colour: #0A141E",
             "background:  no box",
             "font:        \"DejaVu Sans\", weight 700, italic",
             "track \"X\" (1, 16), float: 1 key\n    frame 1005: 40 px, linear",
             "track \"Y\" (2, 32), float: -3 px, no keys",
             "frame 1010: nan (bits 0x7FC01234), constant",
         }) {
        EXPECT_NE(show.out.find(line), std::string::npos) << line << "\n" << show.out;
    }
    // The file holds the position track's bit pattern and the NaN's payload.
    std::string error;
    const auto s = LoadScene(w / "s.json", error);
    // Asserted rather than expected, because the next lines dereference the scene; the two size
    // checks below guard the indexing in the same way.
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->filters.size(), 1u);
    const SceneFilter& f = s->filters[0];
    ASSERT_EQ(f.tracks.size(), 6u);
    // The position track keeps its pixels as a whole number in the word, so 40 is stored as 40 and
    // not as the float pattern 0x42200000, although show labels the track float. The braces make
    // one element holding 40; parentheses would make forty zeros.
    EXPECT_EQ(f.tracks[0].keys.at(0).bits, std::vector<uint32_t>{40});
    // Key times are stored in ticks, not frames: frame 1005 at 192 ticks a frame is 192960.
    EXPECT_EQ(f.tracks[0].keys.at(0).time, 1005 * 192);
    // The -3 from --position as a 32-bit two's complement word: 0x100000000 - 3 = 0xFFFFFFFD.
    EXPECT_EQ(f.tracks[1].valueBits, std::vector<uint32_t>{0xFFFFFFFD});
    // Compared as bits because a NaN never equals itself as a float, and because only the bits
    // show that the payload 0x1234 survived the save and the load.
    EXPECT_EQ(f.tracks[4].keys.at(0).bits, std::vector<uint32_t>{0x7FC01234});
    EXPECT_EQ(f.config.size(), 388u);

    // Mistakes name the file and what is wrong, and change nothing.
    const std::string before = Slurp(w / "s.json");
    // The arguments are a std::string because one case is built at run time: its prefix of 256
    // characters is one over the limit. Rate 7 is refused because 4800 / 7 is not whole, and the
    // --remove case relies on the Y track having no keys at this point.
    struct Case {
        std::string args;
        const char* message;
    } cases[] = {
        {"scene set s.json --start 1:2:3", "is not a time code"},
        {"scene set s.json --text-color red", "is not a colour"},
        {"scene set s.json --rate 7", "--rate must divide 4800"},
        {"scene set s.json --prefix " + std::string(256, 'a'), "at most 255 characters"},
        {"scene key s.json --track x --frame 1 --value 1.5", "is not a whole number of pixels"},
        {"scene key s.json --track y --frame 1003 --remove", "has no key at frame 1003"},
        {"scene key s.json --track colour --frame 1 --value 1", "has no track \"colour\""},
        {"scene new s.json", "the scene exists; use --force"},
    };
    for (const Case& c : cases) {
        const CommandResult r = Tempomark(w.dir, c.args);
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(Slurp(w / "s.json"), before) << c.args;
    }
    // With its only key gone, the X track falls back to its constant value, the 4 px that
    // --position 4,-3 gave it before it was keyed.
    MustRun(w, "scene key s.json --track x --frame 1005 --remove");
    EXPECT_NE(Tempomark(w.dir, "scene show s.json").out.find("track \"X\" (1, 16), float: 4 px"),
              std::string::npos);
}

// Takes a copy of a scene, changes its size and box, sets them back, and requires the same pixels
// from both scenes and then equal loaded scenes. It runs once for each file format, each time in a
// fresh workspace, so no output is left over from the format before.
TEST(SceneCommand, ASceneSavedEditedAndReloadedRendersTheSameFrames) {
    for (const char* ext : {"png", "tif", "exr"}) {
        Workspace w;
        MustRun(w, std::string("scene new a.json --rate 24 --frames 1-4 --frame-size 96x54 "
                               "--output out-a/f.####.") +
                       ext);
        MustRun(w, "scene set a.json --size 24 --position 3,2 --text-color '#FFFF00'");
        MustRun(w, "scene key a.json --track x --frame 1 --value 3");
        MustRun(w, "scene key a.json --track x --frame 4 --value 40");
        MustRun(w, "scene key a.json --track value --frame 4 --value bits:0x7FC01234");
        // Edited away and back again: the same scene.
        fs::copy_file(w / "a.json", w / "b.json");
        // The output folder is the one lasting difference: it keeps the frames of b apart from
        // those of a, so that the two sets can be compared.
        MustRun(w,
                "scene set b.json --size 30 --box off --output out-b/f.####." + std::string(ext));
        MustRun(w, "scene set b.json --size 24 --box on");
        MustRun(w, "render a.json -q");
        MustRun(w, "render b.json -q");
        for (int f = 1; f <= 4; ++f) {
            // The four # marks become a four-digit frame number, so frame 3 is /f.0003.png. The
            // fixed "000" fits only while the frames have one digit.
            const std::string n = "/f.000" + std::to_string(f) + "." + ext;
            EXPECT_EQ(Pixels(w / ("out-a" + n)), Pixels(w / ("out-b" + n))) << n;
        }
        std::string error;
        auto a = LoadScene(w / "a.json", error);
        auto b = LoadScene(w / "b.json", error);
        ASSERT_TRUE(a && b) << error;
        // The outputs differ on purpose, so they are made equal before the scenes are compared as
        // a whole.
        b->output = a->output;
        EXPECT_EQ(*a, *b) << ext;
    }
}

TEST(SceneCommand, TheEmbeddedDefaultRendersAClipIntoAFolderItNames) {
    Workspace w;
    const CommandResult r = Tempomark(w.dir, "render -q");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The second run finds the first run's folder in place and writes to one ending in -2 instead.
    // It runs without -q because the next check reads the summary line.
    const CommandResult again = Tempomark(w.dir, "render");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // Made where the command ran, and named by its whole path.
    EXPECT_NE(again.out.find("Rendered 48 frames to " + w.dir + "/tempomark-default-2\n"),
              std::string::npos)
        << again.out;
    int count = 0;
    for (const auto& e : fs::directory_iterator(w / "tempomark-default")) {
        ++count;
        EXPECT_EQ(e.path().extension(), ".png");
    }
    // Frames 0000 to 0047 make 48 files, and anything else left in the folder would break either
    // this count or the extension check.
    EXPECT_EQ(count, 48);
    OIIO::ImageSpec imageSpec;
    Frame first;
    std::string error;
    ASSERT_TRUE(ReadFrame(w / "tempomark-default/frame.0000.png", first, error)) << error;
    EXPECT_EQ(first.bitmap->Width(), 1920);
    EXPECT_EQ(first.bitmap->Height(), 1080);
    // The clip moves: first and last frames differ.
    EXPECT_NE(Pixels(w / "tempomark-default/frame.0000.png"),
              Pixels(w / "tempomark-default/frame.0047.png"));
    // The same frame from two separate runs must match, so the rendering may not depend on
    // anything that varies between runs.
    EXPECT_EQ(Pixels(w / "tempomark-default/frame.0010.png"),
              Pixels(w / "tempomark-default-2/frame.0010.png"));
}

TEST(SceneCommand, EditsSayWhatTheyChangedAndShowMarksWhatATrackOverrides) {
    Workspace w;
    const CommandResult made = Tempomark(w.dir, "scene new s.json --rate 24 --frames 1-10");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // output begins with the text.
    EXPECT_EQ(made.out.rfind("Created " + w.dir + "/s.json:\nScene: 24 frames a second", 0), 0u)
        << made.out;
    const CommandResult set = Tempomark(w.dir, "scene set s.json --size 30 --prefix Take");
    ASSERT_EQ(set.exitCode, 0) << set.err;
    // The whole output is compared, so a line about an untouched setting would fail the test. Size
    // appears twice on each side because it is held both as a setting and as the value of the Size
    // track, and the edit has to move both from 10 to 30.
    EXPECT_EQ(set.out, "Changed " + w.dir +
                           "/s.json:\n"
                           "Filter 1:\n"
                           "was:   prefix:      \"\"\n"
                           "was:   size:        10\n"
                           "was:   track \"Size\" (5, 80), float: 10, no keys\n"
                           "  prefix:      \"Take\"\n"
                           "  size:        30\n"
                           "  track \"Size\" (5, 80), float: 30, no keys\n");
    EXPECT_EQ(Tempomark(w.dir, "scene set s.json --size 30").out,
              "Nothing changed in " + w.dir + "/s.json\n");
    const CommandResult key = Tempomark(w.dir, "scene key s.json --track x --frame 5 --value 40");
    ASSERT_EQ(key.exitCode, 0) << key.err;
    EXPECT_NE(key.out.find("  position:    0, 0 px  [track \"X\" rules: 1 key]\n"),
              std::string::npos)
        << key.out;
    EXPECT_NE(key.out.find("  track \"X\" (1, 16), float: 1 key\n    frame 5: 40 px, linear\n"),
              std::string::npos)
        << key.out;
    // A track without keys that holds another value than the record's copy says so too.
    std::string error;
    auto s = LoadScene(w / "s.json", error);
    ASSERT_TRUE(s) << error;
    // Writes the track alone, past the command, which would have updated the position setting as
    // well. The file then holds 0 for Y in the one place and 12 in the other, which is the
    // disagreement that show has to mark.
    s->filters[0].FindTrack("Y")->valueBits = {12};
    ASSERT_TRUE(SaveScene(w / "s.json", *s, error)) << error;
    EXPECT_NE(Tempomark(w.dir, "scene show s.json")
                  .out.find("position:    0, 0 px  [track \"X\" rules: 1 key]  [track \"Y\" "
                            "rules: 12 px]"),
              std::string::npos);
}

// Writes three small EXR plates that carry a frame rate, then makes a scene with neither --rate
// nor --frames, so that both have to come from the files.
TEST(SceneCommand, NewTakesTheRangeAndTheRateFromTheInputsFiles) {
    Workspace w;
    fs::create_directory(w / "plates");
    for (int f = 1001; f <= 1003; ++f) {
        Frame plate = MakeFrame(BitmapStorage::Create(PixelType::Half, 16, 8, 3));
        const int rate[2] = {24000, 1001};
        // TypeRational reads two ints, numerator then denominator, so the rate is stored as
        // exactly 24000/1001. The scene counts this as 24 frames a second, at 4800 / 24 = 200
        // ticks a frame, and keeps the fraction for movies.
        plate.imageSpec.attribute("FramesPerSecond", OIIO::TypeRational, rate);
        std::string error;
        ASSERT_TRUE(WriteFrame(w / ("plates/p." + std::to_string(f) + ".exr"), plate, false, error))
            << error;
    }
    fs::create_directory(w / "shot");
    // The input pattern is taken relative to the scene's folder, not the folder the command runs
    // in: from shot, ../plates is the folder made above, while from the workspace itself it would
    // point outside.
    const CommandResult r = Tempomark(w.dir, "scene new shot/s.json --input ../plates/p.####.exr");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(
        r.err.find("note: frames 1001-1003: the 3 frames of \"" + w.dir + "/plates/p.####.exr\""),
        std::string::npos)
        << r.err;
    for (const char* line :
         {"Scene: 24 frames a second (200 ticks a frame; movies run at 24000/1001), frames 1001 "
          "to 1003, current frame 1001",
          "start:       00:00:00:00 at 24 frames a second"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
    EXPECT_TRUE(r.err.find("warning") == std::string::npos) << r.err;
}

TEST(SceneCommand, TheTimecodeFollowsTheSceneRateAndDropFrameIsRefused) {
    Workspace w;
    MustRun(w, "scene new s.json --rate 25 --frames 1-10");
    const auto fps = [&] {
        return Tempomark(w.dir, "scene show s.json").out.find("at 25 frames a second") !=
               std::string::npos;
    };
    EXPECT_TRUE(fps());
    // No --fps has been given so far, so the time code moves with the scene from 25 to 30, the
    // whole rate that 30000/1001 counts as.
    const CommandResult ntsc = Tempomark(w.dir, "scene set s.json --rate 29.97");
    ASSERT_EQ(ntsc.exitCode, 0) << ntsc.err;
    EXPECT_NE(ntsc.out.find("  start:       00:00:00:00 at 30 frames a second"), std::string::npos)
        << ntsc.out;
    EXPECT_NE(ntsc.err.find("note: --rate 29.97 (30000/1001) counts as 30-frame non-drop"),
              std::string::npos)
        << ntsc.err;
    // An explicit --fps parts the time code from the scene rate. That is allowed, with exit code
    // 0, but it is warned of.
    const CommandResult other = Tempomark(w.dir, "scene set s.json --fps 24");
    ASSERT_EQ(other.exitCode, 0) << other.err;
    EXPECT_NE(other.err.find("warning: filter 1: the time code counts at 24 frames a second and "
                             "the scene runs at 30"),
              std::string::npos)
        << other.err;
    const std::string before = Slurp(w / "s.json");
    // A drop-frame request on the command line (each refusal is tested with the settings).
    const struct {
        const char* args;
        const char* message;
    } refused[] = {
        {"--start '01:00:00;00'", "is a drop-frame time code (';'), and the stamp counts non-drop"},
        {"--drop-frame", "--drop-frame: the stamp counts non-drop time code only"},
    };
    // Both must exit with 2 and leave the file alone. The quotes around the first time code keep
    // the shell from ending the command at its semicolon.
    for (const auto& c : refused) {
        const CommandResult r = Tempomark(w.dir, std::string("scene set s.json ") + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(Slurp(w / "s.json"), before) << c.args;
    }
    // A stamp the host places takes no keys on what it sets.
    MustRun(w, "scene set s.json --anchor top-right --size 5%");
    // The anchor is what places x, and the percentage is what sets the size, so a key on either
    // track is refused.
    for (const char* track : {"x", "size"}) {
        const CommandResult r =
            Tempomark(w.dir, std::string("scene key s.json --frame 2 --value 3 --track ") + track);
        EXPECT_EQ(r.exitCode, 2) << track;
        EXPECT_NE(r.err.find("is placed by the host"), std::string::npos) << r.err;
    }
    // A position and a size in plain numbers take the stamp back from the host, so the x key
    // refused above is now accepted.
    MustRun(w, "scene set s.json --position 5,5 --size 12");
    MustRun(w, "scene key s.json --frame 2 --value 3 --track x");
}

TEST(SceneCommand, WarningsAreToldWhereTheyArise) {
    Workspace w;
    MustRun(w, "scene new s.json --rate 24 --frames 1-10 --frame-size 64x32 --output o/o.####.png");
    MustRun(w, "scene key s.json --track x --frame 1 --value -300");
    const CommandResult key = Tempomark(w.dir, "scene key s.json --track x --frame 10 --value 100");
    ASSERT_EQ(key.exitCode, 0) << key.err;
    // Between the two keys X rises 400 px over 9 frames, about 44.4 a frame, so it is still about
    // -33 at frame 7 and turns positive by frame 8. The text is kept in a variable because the
    // edit and the render must give the same warning.
    const std::string held = "warning: filter 1: the X keys at frame 1 (-300 px) and frame 10 "
                             "(100 px) run linear through negative pixels";
    EXPECT_NE(key.err.find(held), std::string::npos) << key.err;
    const CommandResult font = Tempomark(w.dir, "scene set s.json --font 'No Such Face'");
    EXPECT_NE(font.err.find("the font \"No Such Face\" is not installed: the stamp is drawn with "
                            "DejaVu Sans Book"),
              std::string::npos)
        << font.err;
    // Quiet mode must not silence warnings, which go to standard error.
    const CommandResult render = Tempomark(w.dir, "render s.json -q");
    ASSERT_EQ(render.exitCode, 0) << render.err;
    EXPECT_NE(render.err.find(held), std::string::npos) << render.err;
    // Constant keys hold by design, and are not warned of.
    MustRun(w, "scene key s.json --track x --frame 1 --value -300 --interpolation constant");
    // The frames from the render above are already in the output folder, hence --overwrite.
    EXPECT_EQ(Tempomark(w.dir, "render s.json -q --overwrite").err.find("negative pixels"),
              std::string::npos);
}

// The shell's printf turns \233, octal for 155 or 0x9B, into a single byte and leaves 31m as plain
// text, because an octal escape there takes at most three digits.
TEST(SceneCommand, PrintedTextsEscapeControlsAndAnUnwritableOutputFails) {
    Workspace w;
    // A prefix with the C1 byte 0x9B, which some terminals take as the start of a sequence.
    MustRun(w, "scene new s.json --prefix \"$(printf 'v\\23331m')\"");
    const CommandResult shown = Tempomark(w.dir, "scene show s.json");
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    // The doubled backslash expects the four visible characters \x9B in the output; the next check
    // makes sure that the raw byte is not there as well.
    EXPECT_NE(shown.out.find("prefix:      \"v\\x9B31m\""), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find('\x9b'), std::string::npos);
    // Standard output on a full device: the text is lost, and the exit says so.
    const std::string err = w.root / "full.txt";
    // Runs the installed program directly, because standard output has to go to /dev/full, a Linux
    // device on which every write fails for lack of space. Standard error goes to a file so that
    // its exact text can be read afterwards.
    const int status = std::system(("cd " + Quote(w.dir) + " && " + Quote(TEMPOMARK_INSTALLED) +
                                    " scene show s.json >/dev/full 2>" + Quote(err))
                                       .c_str());
    // std::system returns a wait status, not the exit code, so the code has to be extracted first.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(Slurp(err), "tempomark: cannot write to standard output: No space left on device\n");
}
