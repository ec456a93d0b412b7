// `tempomark setup` and `tempomark about` as a person meets them on a screen:
// the installed program on the private X server, driven by xdotool, its
// windows pictured by the server, its scene compared with what the same
// edits give as scripted steps.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include <tempowin/resources.h>

#include "app/ImageIO.h"
#include "display/XServer.h"
#include "ui/resource.h"

namespace {

namespace fs = std::filesystem;
using xtest::Picture;
using xtest::Process;
using xtest::XServer;

constexpr char kDialog[] = "Tempomark Control";

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// Where each control of the setup dialog lies in its window, from the
// plug-in's own template (linked into this program) in dialog units.
class SetupLayout {
public:
    SetupLayout() {
        HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(IDD_SETUP), RT_DIALOG);
        EXPECT_NE(found, nullptr);
        const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
        tempowin::DialogTemplate t;
        EXPECT_TRUE(tempowin::ParseDialogTemplate(
            std::span<const BYTE>(bytes, SizeofResource(nullptr, found)), t));
        // The frame and caption around the client area.
        RECT frame{0, 0, 0, 0};
        AdjustWindowRectEx(&frame, t.style, FALSE, t.exStyle | WS_EX_DLGMODALFRAME);
        for (const auto& item : t.items) {
            // Dialog units to pixels for the templates' "MS Sans Serif" 8:
            // 6 pixels every 4 units across, 13 every 8 down, rounded.
            const auto across = [](int u) { return (u * 6 + 2) / 4; };
            const auto down = [](int u) { return (u * 13 + 4) / 8; };
            const RECT r{across(item.x) - frame.left, down(item.y) - frame.top,
                         across(item.x + item.cx) - frame.left, down(item.y + item.cy) - frame.top};
            items[int(item.id & 0xFFFF)] = r;
        }
    }
    // A point of a control, in the window: its centre, or `dy` from its top.
    POINT Centre(int id) const {
        const RECT& r = items.at(id);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    RECT Rect(int id) const { return items.at(id); }

private:
    std::map<int, RECT> items;
};

class OnDisplay : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.Start()) << "Xvfb could not be started";
        fs::create_directories(work);
    }
    void TearDown() override {
        app.Stop();
        x.Stop();
        std::error_code ec;
        fs::remove_all(work, ec);
    }

    // The installed command, run to its end without a display.
    int Headless(const std::string& args) const {
        const std::string cmd = "cd " + Quote(work.string()) +
                                " && env -u DISPLAY -u WAYLAND_DISPLAY " +
                                Quote(TEMPOMARK_INSTALLED) + " " + args + " >" +
                                Quote((work / "headless.log").string()) + " 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The installed command on the private server, in the background.
    void Launch(const std::vector<std::string>& args) {
        std::vector<std::string> argv{TEMPOMARK_INSTALLED};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_TRUE(app.Start(argv, {x.Env()}, (work / "display.log").string()));
    }
    std::string Log() const { return xtest::ReadAll((work / "display.log").string()); }
    std::string Path(const std::string& name) const { return (work / name).string(); }
    void Scene(const std::string& name, const std::string& settings) const {
        ASSERT_EQ(Headless("scene new " + name +
                           " --rate 24 --frames 1-10 --current 3 "
                           "--frame-size 320x180 " +
                           settings),
                  0);
    }

    // The dialog's window and where it is.
    unsigned long Dialog(POINT& origin) const {
        const unsigned long window = x.WindowNamed(kDialog);
        int left = 0, top = 0;
        EXPECT_TRUE(window != 0 && x.Origin(window, left, top)) << Log();
        origin = POINT{left, top};
        return window;
    }
    std::string On(POINT origin, POINT at) const {
        return std::to_string(origin.x + at.x) + " " + std::to_string(origin.y + at.y);
    }
    // Takes pictures of the window until one equals `wanted` (it shows what
    // was painted once the program is idle); false when none does in time.
    bool Shows(unsigned long window, const Picture& wanted, const RECT* part = nullptr) const {
        Picture seen;
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (x.Screenshot(window, seen) && Matches(seen, wanted, part)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The two pictures stay behind for a person to compare.
        const std::string stem =
            (fs::temp_directory_path() /
             ("tempomark-display-" +
              std::string(testing::UnitTest::GetInstance()->current_test_info()->name())))
                .string();
        xtest::WritePpm(stem + "-seen.ppm", seen);
        xtest::WritePpm(stem + "-wanted.ppm", wanted);
        std::filesystem::copy_file(work / "display.log", stem + "-display.log",
                                   std::filesystem::copy_options::overwrite_existing);
        ADD_FAILURE() << "the last picture taken is " << stem << "-seen.ppm, the one wanted "
                      << stem << "-wanted.ppm; " << x.lastScreenshotError << " (window " << window
                      << "; now " << x.Run("xdotool search --name '.'") << ")";
        return false;
    }
    static bool Matches(const Picture& seen, const Picture& wanted, const RECT* part) {
        const int left = part ? part->left : 0;
        const int top = part ? part->top : 0;
        if (seen.width < left + wanted.width || seen.height < top + wanted.height ||
            (!part && (seen.width != wanted.width || seen.height != wanted.height))) {
            return false;
        }
        for (int y = 0; y < wanted.height; ++y) {
            for (int x = 0; x < wanted.width; ++x) {
                if (seen.At(left + x, top + y) != wanted.At(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }
    static Picture Read(const std::string& path) {
        tempomark::Frame f;
        std::string error;
        EXPECT_TRUE(tempomark::ReadFrame(path, f, error)) << path << ": " << error;
        Picture p;
        if (!f.bitmap || !f.bitmap->Storage()) {
            return p;
        }
        const BitmapStorage& s = *f.bitmap->Storage();
        p.width = s.Width();
        p.height = s.Height();
        p.rgb.resize(size_t(p.width) * size_t(p.height) * 3);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const unsigned char* px =
                    s.Data() + size_t(y) * s.BytesPerRow() + size_t(x) * s.BytesPerPixel();
                for (int c = 0; c < 3; ++c) {
                    p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3 + size_t(c)] = px[c];
                }
            }
        }
        return p;
    }

    XServer x;
    Process app;
    fs::path work = fs::temp_directory_path() / ("tempomark-display-" + std::to_string(getpid()));
    SetupLayout layout;
};

TEST_F(OnDisplay, EditsByMouseAndKeyboardLeaveTheSceneTheSameEditsAsStepsLeave) {
    Scene("hand.json", "--prefix '' --size 24 --box off");
    Scene("steps.json", "--prefix '' --size 24 --box off");
    ASSERT_EQ(Headless("setup steps.json --step 'set hours 1' --step 'set minutes 30' "
                       "--step 'drag x 40' --step 'tick box on' --step 'set prefix \"Take 1\"' "
                       "--step 'tick value on' --step 'drag size 1' --step ok"),
              0)
        << xtest::ReadAll(Path("headless.log"));

    Launch({"setup", Path("hand.json")});
    POINT o{};
    ASSERT_NE(Dialog(o), 0u);
    const auto xdo = [&](const std::string& args) { ASSERT_TRUE(x.Xdotool(args)) << args; };
    xdo("mousemove " + On(o, layout.Centre(IDC_HOURS_EDIT)) + " click --repeat 2 --delay 60 1");
    xdo("type --delay 15 1");
    xdo("key Return Tab"); // into the minutes, all of them selected
    xdo("type --delay 15 30");
    xdo("key Tab"); // leaving the field confirms it
    // Pressed and moved at once: a press held still would start stepping.
    xdo("mousemove " + On(o, layout.Centre(IDC_X_SPIN)) +
        " mousedown 1 mousemove_relative -- 0 -40 "
        "mouseup 1");
    xdo("mousemove " + On(o, layout.Centre(IDC_USE_BACKGROUND)) + " click 1");
    xdo("mousemove " + On(o, layout.Centre(IDC_PREFIX_EDIT)) + " click 1");
    xdo("type --delay 15 'Take 1'");
    xdo("key shift+Tab space"); // back to the Value box, and tick it
    const RECT size = layout.Rect(IDC_SIZE_SPIN);
    xdo("mousemove " + On(o, POINT{(size.left + size.right) / 2, size.top + 2}) + " click 1");
    xdo("mousemove " + On(o, layout.Centre(IDOK)) + " click 1");
    ASSERT_EQ(app.Wait(20000), 0) << Log();
    EXPECT_EQ(xtest::ReadAll(Path("hand.json")), xtest::ReadAll(Path("steps.json")));
}

TEST_F(OnDisplay, TheDialogOnTheScreenEqualsTheSnapshotOfTheSameState) {
    // Cancel keeps what the drag wrote into the track: each run has its own scene.
    Scene("steps.json", "");
    Scene("hand.json", "");
    ASSERT_EQ(Headless("setup steps.json --step 'set hours 7' --step 'drag y -3' --snapshot "
                       "snapshot.png --step cancel"),
              0)
        << xtest::ReadAll(Path("headless.log"));
    const Picture snapshot = Read(Path("snapshot.png"));
    Launch({"setup", Path("hand.json")});
    POINT o{};
    const unsigned long window = Dialog(o);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(x.Xdotool("mousemove " + On(o, layout.Centre(IDC_HOURS_EDIT)) +
                          " click --repeat 2 --delay 60 1 type --delay 15 7"));
    ASSERT_TRUE(x.Xdotool("key Return"));
    ASSERT_TRUE(x.Xdotool("mousemove " + On(o, layout.Centre(IDC_Y_SPIN)) +
                          " mousedown 1 mousemove_relative -- 0 3 mouseup 1"));
    // The pointer leaves, as it does not show in a snapshot either.
    ASSERT_TRUE(x.Xdotool("mousemove 1 1"));
    EXPECT_TRUE(Shows(window, snapshot)) << "the screen never showed the snapshot's picture";
    ASSERT_TRUE(x.Xdotool("mousemove " + On(o, layout.Centre(IDCANCEL)) + " click 1"));
    EXPECT_EQ(app.Wait(20000), 0) << Log();
}

TEST_F(OnDisplay, ThePreviewShowsTheStampWhereTheRenderedFrameHasIt) {
    const std::string look = "--output out.####.png --position 20,30 --size 40 "
                             "--text-color '#FFCC00' --box on --back-color '#202080'";
    Scene("hand.json", look);
    Scene("steps.json", look);
    // The frame the same edits render, made without a screen.
    ASSERT_EQ(Headless("setup steps.json --step 'drag x 25' --step 'frame 5' --step ok"), 0);
    ASSERT_EQ(Headless("render steps.json --frames 5 -q"), 0)
        << xtest::ReadAll(Path("headless.log"));
    const Picture rendered = Read(Path("out.0005.png"));
    ASSERT_EQ(rendered.width, 320);

    Launch({"setup", Path("hand.json")});
    POINT o{};
    ASSERT_NE(Dialog(o), 0u);
    // The stamp moves 25 pixels right...
    ASSERT_TRUE(x.Xdotool("mousemove " + On(o, layout.Centre(IDC_X_SPIN)) +
                          " mousedown 1 mousemove_relative -- 0 -25 mouseup 1"));
    // ...and the time to frame 5 of 1-10: 4/9 of the way along the slider's track.
    const unsigned long slider = x.WindowNamed("Time");
    ASSERT_NE(slider, 0u) << Log();
    int sx = 0, sy = 0;
    ASSERT_TRUE(x.Origin(slider, sx, sy));
    RECT insets{0, 0, 0, 0};
    AdjustWindowRectEx(&insets, WS_OVERLAPPED | WS_CAPTION, FALSE, 0);
    const int trackLeft = 14, trackWidth = 420 - 72 - 2 * 14;
    ASSERT_TRUE(x.Xdotool("mousemove " +
                          std::to_string(sx - insets.left + trackLeft + trackWidth * 4 / 9) + " " +
                          std::to_string(sy - insets.top + 16) + " click 1"));
    const unsigned long preview = x.WindowNamed("Preview: frame 5");
    ASSERT_NE(preview, 0u) << Log();
    const RECT client{-insets.left, -insets.top, 0, 0};
    EXPECT_TRUE(Shows(preview, rendered, &client))
        << "the preview never showed the frame that render makes";
    ASSERT_TRUE(x.Xdotool("mousemove " + On(o, layout.Centre(IDOK)) + " click 1"));
    ASSERT_EQ(app.Wait(20000), 0) << Log();
    EXPECT_EQ(xtest::ReadAll(Path("hand.json")), xtest::ReadAll(Path("steps.json")));
}

TEST_F(OnDisplay, TheAboutBoxStaysUntilItIsClosed) {
    Launch({"about"});
    const unsigned long window = x.WindowNamed("About Tempomark");
    ASSERT_NE(window, 0u) << Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(app.Wait(0), -1) << "the about box closed by itself";
    ASSERT_TRUE(x.Xdotool("key --window " + std::to_string(window) + " Escape") ||
                x.Xdotool("key Escape"));
    EXPECT_EQ(app.Wait(20000), 0) << Log();
}

TEST_F(OnDisplay, AskingForTheDisplayWithoutOneFailsClearly) {
    Scene("d.json", "");
    const int status = Headless("setup d.json --display");
    EXPECT_NE(status, 0);
    EXPECT_NE(xtest::ReadAll(Path("headless.log")).find("no display can be opened"),
              std::string::npos)
        << xtest::ReadAll(Path("headless.log"));
}

} // namespace
