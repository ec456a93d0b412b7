// `tempomark setup SCENE`: a filter's own setup dialog played with scripted
// edits, and the scene saved with what the dialog left.
#include "app/commands/Command.h"

#include "app/SceneBinding.h"
#include "app/SetupScript.h"
#include "app/SetupWindows.h"
#include "app/SnapshotFile.h"
#include "app/StampPlacement.h"
#include "app/TextParsers.h"

#include <tempohost/BitmapManager.h>

#include <tempowin/display.h>
#include <tempowin/snapshot.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tempomark {

namespace {

// Plays a filter's setup dialog on a scene and saves the outcome. Run gathers the steps and checks
// the arguments, then loads the scene and the plug-in and binds the scene's filters. The dialog
// runs either on a display for a person or under a script, and both ways fill the same SetupRun.
// From there one path reads the filter back into its scene entry, saves, reports and writes the
// picture last. The returns before the save leave the scene file unwritten.
struct SetupArgs {
    std::string scene, stepsFile, snapshot;
    std::vector<std::string> steps;
    int filter = 1;
    bool overwrite = false;
    bool display = false;
};

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The host's main window, over which the dialog opens; there is no screen.
HWND MakeMainWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = MainWindowProc;
    wc.lpszClassName = "TempomarkMain";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "TempomarkMain", "tempomark", WS_OVERLAPPED | WS_VISIBLE, 0, 0,
                           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                           nullptr, nullptr, nullptr);
}

// The steps of --steps, then those of each --step.
bool ReadSteps(const SetupArgs& a, std::vector<SetupStep>& steps, std::string& error) {
    // The file is parsed before the --step list, so its steps come first in the result and its
    // errors are reported first, under the file's own name.
    if (!a.stepsFile.empty()) {
        std::ifstream in(a.stepsFile);
        if (!in) {
            error = a.stepsFile + ": cannot read the steps";
            return false;
        }
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        auto parsed = ParseSetupSteps(lines, a.stepsFile, error);
        if (!parsed) {
            return false;
        }
        steps = std::move(*parsed);
    }
    // The empty check guards back(), which is undefined on an empty vector. Only the last step
    // matters here: a file ending in ok or cancel has already closed the dialog.
    const bool fileEnded = !steps.empty() && (steps.back().kind == SetupStep::Kind::Ok ||
                                              steps.back().kind == SetupStep::Kind::Cancel);
    auto parsed = ParseSetupSteps(a.steps, "--step", error);
    if (!parsed) {
        return false;
    }
    // A file ending in ok followed by one --step is refused; the same file with no --step passes.
    if (fileEnded && !parsed->empty()) {
        error = "--step: nothing may follow the steps file's ok or cancel";
        return false;
    }
    steps.insert(steps.end(), parsed->begin(), parsed->end());
    return true;
}

int Run(const SetupArgs& a, const GlobalOptions& global) {
    std::string error;
    std::vector<SetupStep> steps;
    if (!ReadSteps(a, steps, error)) {
        return Complain(kExitUsage, error);
    }
    std::error_code ec;
    // Checked before the plug-in is loaded and the dialog run, because the picture is written only
    // after the scene has been saved. The error code overload keeps a failing lookup from
    // throwing; it then counts as no file.
    if (!a.snapshot.empty() && !a.overwrite && std::filesystem::exists(a.snapshot, ec)) {
        return Complain(kExitFailed,
                        a.snapshot + ": the file exists; use --overwrite to replace it");
    }
    auto loaded = LoadScene(a.scene, error);
    if (!loaded) {
        return Complain(kExitUsage, error);
    }
    Scene scene = std::move(*loaded);
    if (PickFilter(scene, a.filter, a.scene, error) == nullptr) {
        return Complain(kExitUsage, error);
    }
    int code = 0;
    // On failure LoadPlugin hands back the exit code through its second argument, and Run returns
    // it as it is.
    auto plugin = LoadPlugin(global, code);
    if (!plugin) {
        return code;
    }
    SetHostTime(scene);
    // Declared after the plug-in, so on each early return the filters are destroyed before it.
    std::vector<FilterPtr> filters;
    if (!BindScene(scene, *plugin, filters, error)) {
        return Complain(kExitUsage, a.scene + ": " + error);
    }
    // The same index is used for the bound filters and for scene.filters below, so this relies on
    // BindScene keeping the scene's order.
    ImageFilter& filter = *filters[size_t(a.filter - 1)];

    // Steps and pictures are for scripts; a person on a display edits by hand.
    const bool scripted = !steps.empty() || !a.stepsFile.empty() || !a.snapshot.empty();
    bool onDisplay = false;
    if (!OpenDisplayFor(scripted, a.display, onDisplay, error)) {
        return Complain(kExitFailed, error);
    }
    tempowin::SnapshotImage picture;
    bool pictured = false;
    SetupRun run;
    if (onDisplay) {
        // Plain pointers for the preview; the filters vector keeps ownership and has to outlive
        // the run.
        std::vector<ImageFilter*> chain;
        for (const FilterPtr& f : filters) {
            chain.push_back(f.get());
        }
        RenderOptions preview =
            PreviewOptions(scene, std::filesystem::path(a.scene).parent_path().string());
        // The preview places the stamps the host places, as a render does.
        StampPlacer placer;
        // The callback holds placer by reference, which is why placer is declared outside this
        // block: it must live until RunSetupOnDisplay returns.
        if (placer.Prepare(scene, chain, error) && placer.Active()) {
            preview.beforeFilters = [&placer](size_t, int, const Frame&, int width, int height) {
                placer.Place(width, height);
            };
        }
        // The filter number becomes an index into the chain again, so --filter 1 edits chain[0].
        const DisplaySetupResult shown = RunSetupOnDisplay(preview, chain, size_t(a.filter - 1));
        TempoCloseDisplay();
        run.result = shown.result;
        run.error = shown.error;
        run.frame = shown.frame;
        // Moving the slider away and back to the scene's own frame does not count as a move. The
        // warnings are not filled on this path, so the loop below prints none for it.
        run.movedTime = shown.frame != scene.currentFrame;
    } else {
        HWND main = MakeMainWindow();
        theHostManager.SetAppWnd(main);
        // The picture has to be taken through this callback, while the dialog's window is at hand.
        // The variable pictured stays false when painting fails, which is reported only after the
        // scene is saved.
        run = RunSetupSteps(filter, main, steps, [&](HWND dialog) {
            if (!a.snapshot.empty()) {
                pictured = tempowin::SnapshotWindow(dialog, picture);
            }
        });
        // The host manager lets go of the window before it is destroyed, so it is not left with a
        // dead handle.
        theHostManager.SetAppWnd(nullptr);
        DestroyWindow(main);
    }
    // This is the value Win32's DialogBox calls return when the dialog cannot be created, as
    // opposed to one that ran and was cancelled.
    if (run.result == -1) {
        return Complain(kExitFailed, "the filter's setup dialog could not be opened");
    }
    if (!run.error.empty()) {
        return Complain(kExitFailed, run.error + "; the dialog was cancelled and the scene "
                                                 "left as it was");
    }
    for (const std::string& w : run.warnings) {
        std::fprintf(stderr, "tempomark: warning: %s\n", Printable(w).c_str());
    }
    // Cancel keeps the record, but edits already made to tracks stay: save either way.
    SceneFilter& entry = scene.filters[size_t(a.filter - 1)];
    // The copy must be taken before CaptureFilter writes into entry, because KeepPlacedTracks and
    // DescribeSetupEnd both compare the old state with the new.
    const SceneFilter before = entry;
    if (!CaptureFilter(filter, entry, error)) {
        return Complain(kExitFailed, error);
    }
    if (const std::vector<std::string> placed = KeepPlacedTracks(before, entry); !placed.empty()) {
        std::string names;
        for (const std::string& n : placed) {
            // The separator goes in front of each name but the first, so two names read as "a, b".
            names += (names.empty() ? "" : ", ") + n;
        }
        std::fprintf(stderr,
                     "tempomark: note: filter %d is placed on each frame when rendering: its %s "
                     "stay as they were (--position and --size in pixels give them back)\n",
                     a.filter, Printable(names).c_str());
    }
    // The scene's current frame is changed only when the dialog moved the time; otherwise the
    // loaded value is saved again.
    if (run.movedTime) {
        scene.currentFrame = run.frame;
    }
    // The reference called filter is dead from here on; what is needed from it has already been
    // captured into entry.
    filters.clear();
    if (!SaveScene(a.scene, scene, error)) {
        return Complain(kExitFailed, error);
    }
    std::printf("%s; saved %s\n", Printable(DescribeSetupEnd(run, before, entry)).c_str(),
                Printable(AbsolutePath(a.scene)).c_str());
    if (!a.snapshot.empty()) {
        // A picture that fails gives a failing exit code, but the edited scene is already on disk.
        if (!pictured) {
            return Complain(kExitFailed, "the setup dialog could not be painted");
        }
        if (!WriteSnapshot(a.snapshot, picture, a.overwrite, error)) {
            return Complain(kExitFailed, error);
        }
    }
    return 0;
}

} // namespace

Command AddSetupCommand(CLI::App& app, const GlobalOptions& global) {
    auto a = std::make_shared<SetupArgs>();
    CLI::App* setup = app.add_subcommand(
        "setup",
        "Run a filter's setup dialog, by hand on a display or with scripted edits, and save "
        "the scene. Edits take "
        "the dialog's own path: animated values are written into their tracks at the "
        "current frame, and OK keeps the plain settings (Cancel puts them back).");
    setup->add_option("scene", a->scene, "Scene file")->required();
    AddFilterOption(*setup, a->filter);
    setup->add_option("--steps", a->stepsFile, "A file of steps, one a line");
    // Without allow_extra_args(false) one --step would go on taking the words after it, the scene
    // path included, because the option fills a vector. Each --step takes one quoted step.
    setup
        ->add_option("--step", a->steps,
                     "A step, after those of --steps (repeatable): set FIELD TEXT, drag SPINNER "
                     "STEPS [cancel], color text|back COLOUR [cancel], font FACE [height=N] "
                     "[weight=N] [italic] ... | font cancel, tick box|value [on|off], frame N, "
                     "animate on|off, ok, cancel. Without ok or cancel, OK is pressed at the end.")
        ->allow_extra_args(false);
    setup->add_option("--snapshot", a->snapshot,
                      "Write a picture of the dialog as it stands after the edits, just before "
                      "OK or Cancel (PNG, TIFF, ...)");
    setup->add_flag("--overwrite", a->overwrite, "Replace the picture if it exists");
    setup->add_flag("--display", a->display,
                    "Open the dialog on the display for a person, beside the preview and the "
                    "time slider, and fail when no display can be opened (without steps this "
                    "happens anyway where DISPLAY or WAYLAND_DISPLAY names one)");
    // The global options are held by reference and must outlive the command, as the ones in main
    // do. The arguments are shared with the closure instead.
    return {setup, [a, &global] { return Run(*a, global); }};
}

} // namespace tempomark
