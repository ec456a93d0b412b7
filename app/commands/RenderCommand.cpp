// `tempomark render [SCENE]`: a scene's filters over an image sequence, or,
// with nothing given, the embedded default clip.
#include "app/commands/Command.h"

#include "app/FramePattern.h"
#include "app/FrameTime.h"
#include "app/RenderJob.h"
#include "app/SceneBinding.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tempomark {

namespace {

struct RenderArgs {
    std::string scene, input, output, frames, outputDir;
    int jobs = 0;
    bool overwrite = false, skipExisting = false, keepGoing = false, quiet = false;
};

std::atomic<bool> cancelRequested{false};

extern "C" void OnSignal(int sig) {
    cancelRequested = true;
    std::signal(sig, SIG_DFL); // a second interrupt ends the program at once
}

// The embedded default: what `tempomark render` shows with nothing given.
bool MakeDefaultScene(const PluginHost& plugin, Scene& scene, std::string& error) {
    scene = Scene();
    scene.frameRate = 24;
    scene.firstFrame = 0;
    scene.lastFrame = 47;
    scene.currentFrame = 0;
    scene.width = 1920;
    scene.height = 1080;
    SceneFilter f;
    if (!NewTimecodeEntry(plugin, f, error)) {
        return false;
    }
    FilterSettings p;
    p.start = "01:00:00:00";
    p.fps = 24;
    p.size = "120";
    p.position = "120,860";
    p.textColor = "#FFFFFF";
    p.backColor = "#202020";
    p.box = "on";
    p.font = "Arial";
    p.weight = "bold";
    if (!ApplyFilterSettings(p, f, 0, error)) {
        return false;
    }
    // The stamp glides across the frame: keys on X at the first and last frames.
    if (SceneTrack* x = f.FindTrack("X")) {
        x->keys = {
            SceneKey{0, {120u}, "linear"},
            SceneKey{FrameTicks(scene.frameRate, scene.lastFrame).value_or(0), {1100u}, "linear"}};
    }
    scene.filters.push_back(std::move(f));
    return true;
}

std::string FreshDefaultFolder() {
    std::error_code ec;
    for (int i = 1; i < 1000; ++i) {
        const std::string name =
            i == 1 ? "tempomark-default" : "tempomark-default-" + std::to_string(i);
        if (!fs::exists(name, ec) || (fs::is_directory(name, ec) && fs::is_empty(name, ec))) {
            return name;
        }
    }
    return "tempomark-default";
}

// A scene's patterns are taken relative to the scene file's folder.
std::string Resolve(const std::string& pattern, const fs::path& base) {
    if (pattern.empty() || fs::path(pattern).is_absolute() || base.empty()) {
        return pattern;
    }
    return (base / pattern).lexically_normal().string();
}

int Run(const RenderArgs& a, const GlobalOptions& global) {
    std::string error;
    Scene scene;
    fs::path base;
    bool haveScene = false;
    bool embedded = false;
    if (!a.scene.empty()) {
        auto loaded = LoadScene(a.scene, error);
        if (!loaded) {
            return Complain(kExitUsage, error);
        }
        scene = std::move(*loaded);
        base = fs::path(a.scene).parent_path();
        haveScene = true;
    }
    std::vector<int> frames;
    if (!a.frames.empty()) {
        auto list = ParseFrameList(a.frames, error);
        if (!list) {
            return Complain(kExitUsage, error);
        }
        frames = std::move(*list);
    }
    RenderOptions o;
    o.input = !a.input.empty() ? a.input : Resolve(scene.input, base);
    o.output = !a.output.empty() ? a.output : Resolve(haveScene ? scene.output : "", base);
    if (!haveScene && a.input.empty()) {
        embedded = true;
    }
    if (!a.outputDir.empty() || (embedded && a.output.empty())) {
        std::string dir = a.outputDir;
        if (dir.empty()) {
            dir = FreshDefaultFolder();
        }
        const std::string name =
            o.output.empty() ? "frame.####.png" : fs::path(o.output).filename().string();
        o.output = (fs::path(dir) / name).string();
    }
    if (!haveScene && !embedded && frames.empty()) {
        // No range given: the frames of the input pattern found on disk.
        auto in = FramePattern::Parse(o.input, error);
        if (!in) {
            return Complain(kExitUsage, error);
        }
        frames = in->HasFrameField() ? FindFrames(*in) : std::vector<int>{1};
        if (frames.empty()) {
            return Complain(kExitFailed, "no input frames match \"" + o.input +
                                             "\"; give the range with --frames");
        }
    }
    // A scene without filters passes frames through and needs no plug-in.
    std::unique_ptr<PluginHost> plugin;
    if (!haveScene || !scene.filters.empty()) {
        int code = 0;
        plugin = LoadPlugin(global, code);
        if (!plugin) {
            return code;
        }
    }
    if (embedded) {
        if (!MakeDefaultScene(*plugin, scene, error)) {
            return Complain(kExitPlugin, error);
        }
    } else if (!haveScene) {
        // Plain -i/-o: one time-code filter with the plug-in's own defaults.
        scene = Scene();
        SceneFilter f;
        if (!NewTimecodeEntry(*plugin, f, error)) {
            return Complain(kExitPlugin, error);
        }
        scene.filters.push_back(std::move(f));
        scene.firstFrame = *std::min_element(frames.begin(), frames.end());
        scene.lastFrame = *std::max_element(frames.begin(), frames.end());
    }
    if (frames.empty()) {
        for (int f = scene.firstFrame; f <= scene.lastFrame; ++f) {
            frames.push_back(f);
        }
    }
    if (const std::string why = CheckFramesFit(scene.frameRate, frames); !why.empty()) {
        return Complain(kExitUsage, why);
    }
    o.frames = frames;
    // The filters see the scene's range, whatever part of it this job renders.
    o.jobFirstFrame = scene.firstFrame;
    o.jobLastFrame = scene.lastFrame;
    o.frameRate = scene.frameRate;
    o.width = scene.width;
    o.height = scene.height;
    o.workers = a.jobs > 0 ? a.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    o.overwrite = a.overwrite;
    o.keepGoing = a.keepGoing;
    o.quiet = a.quiet;
    o.progress = !a.quiet && isatty(STDERR_FILENO);
    o.cancel = &cancelRequested;
    ResumePlan resumed;
    if (a.skipExisting) {
        resumed = SkipCompleteOutputs(o);
        if (!a.quiet) {
            for (const auto& [frame, why] : resumed.redo) {
                std::fprintf(stderr,
                             "tempomark: frame %d: the output is incomplete (%s); "
                             "rendering it again\n",
                             frame, why.c_str());
            }
            if (resumed.temporariesRemoved > 0) {
                std::fprintf(stderr,
                             "tempomark: removed %d hidden temporaries left by an interrupted "
                             "run\n",
                             resumed.temporariesRemoved);
            }
        }
        if (o.frames.empty()) {
            if (!a.quiet) {
                std::printf("Nothing to render: all %zu outputs are complete\n",
                            resumed.complete.size());
            }
            return 0;
        }
    }

    SetHostTime(scene);
    std::vector<FilterPtr> filters;
    if (plugin && !BindScene(scene, *plugin, filters, error)) {
        return Complain(kExitUsage,
                        (a.scene.empty() ? std::string("scene") : a.scene) + ": " + error);
    }
    if (const std::string why = CheckRenderPlan(o); !why.empty()) {
        return Complain(kExitFailed, why);
    }
    std::vector<ImageFilter*> chain;
    for (const FilterPtr& f : filters) {
        chain.push_back(f.get());
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const RenderResult r = RunRender(o, chain);
    filters.clear();
    if (r.exitCode == 0 && !a.quiet) {
        const fs::path outDir = fs::path(o.output).parent_path();
        std::printf("Rendered %d frames to %s", r.stats.written,
                    (outDir.empty() ? std::string(".") : outDir.string()).c_str());
        if (!resumed.complete.empty()) {
            std::printf("; %zu were complete already", resumed.complete.size());
        }
        std::printf("\n");
    }
    return r.exitCode;
}

} // namespace

Command AddRenderCommand(CLI::App& app, const GlobalOptions& global) {
    auto a = std::make_shared<RenderArgs>();
    CLI::App* render = app.add_subcommand(
        "render", "Render frames through a scene's filters. With no scene and no input, renders "
                  "the embedded default: a 48-frame synthetic clip with an animated time code.");
    render->add_option("scene", a->scene, "Scene file (JSON); see `tempomark scene`");
    render->add_option("-i,--input", a->input,
                       "Input pattern: plates/shot.####.exr or plates/shot.%04d.exr");
    render->add_option("-o,--output", a->output, "Output pattern: out/shot.####.exr");
    render->add_option("--frames", a->frames, "Frames to render: 1001-1100, 1-99x2, 5,7,9");
    render->add_option("--output-dir", a->outputDir,
                       "Folder for the outputs (the default clip's "
                       "folder, or where -o's file names go)");
    render
        ->add_option("-j,--jobs", a->jobs,
                     "Frames decoded and encoded at once (default: all cores)")
        ->check(CLI::Range(1, 1024));
    CLI::Option* overwriteFlag =
        render->add_flag("--overwrite", a->overwrite, "Replace outputs that exist");
    render
        ->add_flag("--skip-existing", a->skipExisting,
                   "Render only the outputs that are missing or incomplete (zero-length or "
                   "unreadable), as a rerun of an interrupted job or a retried chunk does")
        ->excludes(overwriteFlag);
    render->add_flag("--keep-going", a->keepGoing,
                     "Report an unreadable input frame and go on with the next");
    render->add_flag("-q,--quiet", a->quiet, "No progress bar and no summary");
    return {render, [a, &global] { return Run(*a, global); }};
}

} // namespace tempomark
