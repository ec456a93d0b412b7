// `tempomark setup`: scripted edits through the plug-in's own dialog, saved
// into the scene and seen on rendered frames.
#include "app/ImageIO.h"
#include "app/Scene.h"

#include "e2e/Workspace.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace tempomark;
namespace fs = std::filesystem;
using namespace e2e;

namespace {

void NewScene(const Workspace& w, const std::string& name, const std::string& out) {
    MustRun(w, "scene new " + name + " --rate 24 --frames 1-2 --frame-size 160x90 --output " + out +
                   "/f.####.png");
}

} // namespace

TEST(SetupCommand, DialogEditsRenderAsTheSameSettingsMadeWithSceneCommands) {
    Workspace w;
    // Three identical scenes: one is edited through the dialog, one with scene commands, and one
    // stays untouched as the control.
    NewScene(w, "dialog.json", "out-dialog");
    NewScene(w, "scene.json", "out-scene");
    NewScene(w, "plain.json", "out-plain");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the command reads it. The script also covers a comment line and quoted arguments that
    // contain spaces.
    std::ofstream(w / "steps.txt") << "# the stamp, edited as a person would\n"
                                      "set hours 5\n"
                                      "set prefix \"Take \"\n"
                                      "tick value on\n"
                                      "set value 42\n"
                                      "drag x 12\n"
                                      "drag y 20\n"
                                      "color text #FF0000\n"
                                      "color back 0,0,64\n"
                                      "font \"Liberation Serif\" bold\n"
                                      "set size 24\n"
                                      "ok\n";
    const CommandResult r = Tempomark(w.dir, "setup dialog.json --steps steps.txt");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Setup closed with OK"), std::string::npos) << r.out;
    // These flags restate the script: hours 5 becomes 05:00:00:00, the drags to 12 and 20 become
    // --position 12,20, and ticking value and entering 42 becomes --mode value --value 42. A
    // change to one list needs the same change in the other, or the frames below stop matching.
    MustRun(w, "scene set scene.json --start 05:00:00:00 --prefix 'Take ' --mode value --value 42 "
               "--position 12,20 --text-color '#FF0000' --back-color 0,0,64 "
               "--font 'Liberation Serif' --weight bold --size 24");
    for (const char* s : {"dialog.json", "scene.json", "plain.json"}) {
        MustRun(w, std::string("render -q ") + s);
    }
    for (const char* f : {"/f.0001.png", "/f.0002.png"}) {
        const auto dialog = Pixels(w / ("out-dialog" + std::string(f)));
        EXPECT_EQ(dialog, Pixels(w / ("out-scene" + std::string(f)))) << f;
        // Without this comparison the test would also pass if neither route changed anything,
        // since two unedited scenes render alike.
        EXPECT_NE(dialog, Pixels(w / ("out-plain" + std::string(f)))) << f;
    }
}

TEST(SetupCommand, CancelKeepsTheRecordWhileADraggedTrackKeepsItsEdit) {
    Workspace w;
    NewScene(w, "s.json", "out");
    // The two edits go to different places: hours belongs to the record, which Cancel puts back,
    // while dragging x writes into the track X, which Cancel leaves alone.
    const CommandResult r =
        Tempomark(w.dir, "setup s.json --step 'set hours 5' --step 'drag x 30' --step cancel");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Setup closed with Cancel: kept the edits in the tracks X (Cancel keeps what "
                     "the dialog wrote into tracks); put back hours as they were; saved " +
                         w.dir + "/s.json\n");
    const std::string shown = Tempomark(w.dir, "scene show s.json").out;
    EXPECT_NE(shown.find("start:       00:00:00:00"), std::string::npos) << shown;
    // The record's own position is still 0, 0 although the track X now holds 30 px, so the two are
    // checked separately.
    EXPECT_NE(shown.find("position:    0, 0 px"), std::string::npos) << shown;
    EXPECT_NE(shown.find("track \"X\" (1, 16), float: 30 px"), std::string::npos) << shown;
}

TEST(SetupCommand, AFrameStepMovesTheCurrentFrameWhereLaterEditsLand) {
    Workspace w;
    NewScene(w, "s.json", "out");
    MustRun(w, "scene key s.json --track size --frame 1 --value 10");
    // There is no closing ok step here, yet the run must succeed and the edit must be in the saved
    // scene that is loaded next.
    MustRun(w, "setup s.json --step 'frame 2' --step 'set size 30'");
    std::string error;
    auto scene = LoadScene(w / "s.json", error);
    ASSERT_TRUE(scene) << error;
    EXPECT_EQ(scene->currentFrame, 2);
    const SceneTrack* size = scene->filters[0].FindTrack("Size");
    ASSERT_NE(size, nullptr);
    // Not in animate mode: the one key moves so the curve passes 30 at frame 2.
    ASSERT_EQ(size->keys.size(), 1u);
    // A key stores its value as raw bits, so the float is copied out of the first four bytes
    // rather than converted. The key was made with 10 and must now read 30.
    float v;
    std::memcpy(&v, size->keys[0].bits.data(), 4);
    EXPECT_EQ(v, 30.0f);
}

TEST(SetupCommand, ABadStepIsReportedWithItsLineAndTheSceneIsLeftAlone) {
    Workspace w;
    NewScene(w, "s.json", "out");
    const std::string before = Slurp(w / "s.json");
    std::ofstream(w / "steps.txt") << "set hours 5\n\ndrag z 3\n";
    const CommandResult r = Tempomark(w.dir, "setup s.json --steps steps.txt");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("steps.txt:3: spinner \"z\" is none of"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(w / "s.json"), before);
    // A scene file that does not exist and a filter number the scene does not have must end with
    // the same exit code as a bad step.
    EXPECT_EQ(Tempomark(w.dir, "setup missing.json --step ok").exitCode, 2);
    EXPECT_EQ(Tempomark(w.dir, "setup s.json --filter 2 --step ok").exitCode, 2);
}

TEST(SetupCommand, TheSnapshotShowsTheDialogAsItStandsAfterTheEdits) {
    Workspace w;
    NewScene(w, "s.json", "out");
    const CommandResult r = Tempomark(
        w.dir, "setup s.json --step 'color back #3366CC' --snapshot dialog.png --step ok");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Frame f;
    std::string error;
    ASSERT_TRUE(ReadFrame(w / "dialog.png", f, error)) << error;
    const BitmapStorage* s = f.bitmap->Storage();
    EXPECT_GT(s->Width(), 250);
    EXPECT_GT(s->Height(), 300);
    bool swatch = false;
    // Looks for one pixel of the colour set by the step, #3366CC, as the bytes 0x33, 0x66, 0xCC.
    // The walk moves one pixel at a time through the whole buffer, which relies on one byte per
    // channel, red first, and rows without padding. The `i + 2` bound keeps all three reads inside
    // the buffer, and the loop stops at the first match.
    for (size_t i = 0; i + 2 < s->BytesPerRow() * s->Height() && !swatch; i += s->Channels()) {
        swatch = s->Data()[i] == 0x33 && s->Data()[i + 1] == 0x66 && s->Data()[i + 2] == 0xCC;
    }
    EXPECT_TRUE(swatch);
    // An existing picture is kept unless asked.
    EXPECT_EQ(Tempomark(w.dir, "setup s.json --snapshot dialog.png --step ok").exitCode, 1);
    EXPECT_EQ(Tempomark(w.dir, "setup s.json --snapshot dialog.png --overwrite --step ok").exitCode,
              0);
}

TEST(SetupCommand, EntriesTheDialogKeptWithinItsLimitsOrIgnoredAreWarnedOfByStep) {
    Workspace w;
    NewScene(w, "s.json", "out");
    // One entry out of range, one that is no number and one valid. Neither of the first two is an
    // error, so the exit code stays 0 and only warnings appear. Steps given as options are
    // numbered from 1 in the order they are written.
    const CommandResult r = Tempomark(
        w.dir, "setup s.json --step 'set fps 60' --step 'set hours abc' --step 'set minutes 7'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("warning: step on line 1 (set fps 60): fps 60 became 59 (the field "
                         "takes 0 to 59)"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("warning: step on line 2 (set hours abc): \"abc\" is not a number: "
                         "ignored, hours stays 0"),
              std::string::npos)
        << r.err;
    // The third step was taken as entered, so nothing may be said about it.
    EXPECT_EQ(r.err.find("line 3"), std::string::npos) << r.err;
}

TEST(SetupCommand, AnimateModeKeysTheTrackAsSceneSetDoes) {
    Workspace w;
    NewScene(w, "dialog.json", "out");
    MustRun(w, "scene key dialog.json --track size --frame 1 --value 10");
    // The copies are made after the key is set, so all three scenes start with the same single
    // Size key of 10 at frame 1.
    fs::copy_file(w / "dialog.json", w / "scene.json");
    fs::copy_file(w / "dialog.json", w / "shifted.json");
    // Steps act in order: the frame and the animate mode have to be set before the size, because
    // they decide where and how that edit lands.
    MustRun(w, "setup dialog.json --step 'frame 2' --step 'animate on' --step 'set size 30'");
    MustRun(w, "scene set scene.json --current 2 --size 30");
    MustRun(w, "setup shifted.json --step 'frame 2' --step 'animate off' --step 'set size 30'");
    std::string error;
    auto dialog = LoadScene(w / "dialog.json", error);
    auto scene = LoadScene(w / "scene.json", error);
    auto shifted = LoadScene(w / "shifted.json", error);
    ASSERT_TRUE(dialog && scene && shifted) << error;
    EXPECT_EQ(*dialog->filters[0].FindTrack("Size"), *scene->filters[0].FindTrack("Size"));
    // The key of 10 at frame 1 stays, and the edit adds a second one at frame 2.
    EXPECT_EQ(dialog->filters[0].FindTrack("Size")->keys.size(), 2u);
    // Out of animate mode the one key moves instead, as the host's controllers do.
    EXPECT_EQ(shifted->filters[0].FindTrack("Size")->keys.size(), 1u);
}

TEST(SetupCommand, TracksOfAnotherKindThanTheFiltersAreRefusedEverywhere) {
    // A hand-edited scene: "Value" declared a colour would have a colour's 12
    // bytes written into the record's 4-byte value; "Text Color" a float.
    const struct {
        const char* track;
        const char* kind;
        nlohmann::json bits;
        const char* message;
    } cases[] = {
        {"Value",
         "color",
         {"0x41414141", "0x42424242", "0x00424242"},
         "s.json: filter 1: the track \"Value\" (6, 96) is a float track of the filter, not a "
         "color track"},
        {"Text Color", "float", "0x3F800000",
         "s.json: filter 1: the track \"Text Color\" (3, 48) is a color track of the filter, not "
         "a float track"},
    };
    // Each case gets its own folder, so the file list checked at the end holds only what that case
    // left behind.
    for (const auto& c : cases) {
        Workspace w;
        MustRun(w, "scene new s.json --rate 24 --frames 1-1 --frame-size 64x32 --output o.#.png");
        nlohmann::json scene = nlohmann::json::parse(Slurp(w / "s.json"));
        // Rewrites the track's kind and bits together, so the entry agrees with itself and only
        // disagrees with the filter. The readable "value" goes, leaving the bits as the only
        // statement of the value.
        for (nlohmann::json& t : scene["filters"][0]["tracks"]) {
            if (t["name"] == c.track) {
                t["kind"] = c.kind;
                t["value_bits"] = c.bits;
                t.erase("value");
            }
        }
        std::ofstream(w / "s.json") << scene.dump(2);
        const std::string before = Slurp(w / "s.json");
        // The refusal must come from loading the scene, not from using the track: setting the
        // size, for one, touches neither of the mismatched tracks but has to fail with the same
        // message.
        for (const char* args :
             {"render s.json -q", "setup s.json --step 'set prefix v=' --step ok",
              "scene key s.json --track value --frame 1 --value 3", "scene set s.json --size 20"}) {
            const CommandResult r = Tempomark(w.dir, args);
            EXPECT_EQ(r.exitCode, 2) << args << ": " << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << args << ": " << r.err;
        }
        EXPECT_EQ(Slurp(w / "s.json"), before);
        // Also shows that the refused render left no frame in the folder.
        EXPECT_EQ(w.Files(), std::vector<std::string>{"s.json"});
    }
}

TEST(SetupCommand, TracksTheHostPlacesKeepTheirValuesWhateverTheDialogLeft) {
    Workspace w;
    NewScene(w, "s.json", "out");
    // An anchor and a percentage size both depend on the frame being rendered, so the position and
    // size are worked out then. Values the dialog leaves in those tracks must not be saved, and
    // the file has to stay the same byte for byte.
    MustRun(w, "scene set s.json --anchor bottom-right --size 5%");
    const std::string before = Slurp(w / "s.json");
    const CommandResult r =
        Tempomark(w.dir, "setup s.json --step 'drag x 12' --step 'set size 40' --step ok");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("note: filter 1 is placed on each frame when rendering: its X, Size stay "
                         "as they were"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Slurp(w / "s.json"), before);
}
