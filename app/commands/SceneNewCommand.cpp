// `tempomark scene new FILE`: a scene with one time-code filter, as the
// plug-in makes it, with the settings given; its range and rate from the
// input's files when they are not given.
#include "app/commands/Command.h"

#include "app/TextParsers.h"

#include "app/FrameTime.h"
#include "app/RenderJob.h"
#include "app/SceneBinding.h"
#include "app/SceneWarnings.h"
#include "app/TimecodeRecord.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace tempomark {

namespace {

// Builds a scene in memory from defaults, a filter entry made by the plug-in, the options and the
// input's frames, and writes it to disk only at the end. The order matters: scene settings come
// first because they can name the input, the input then settles range and rate, and the filter
// settings come last because they need the time of the current frame. Notes gathered on the way
// are printed only once the scene is saved.
struct SceneNewArgs {
    std::string path;
    bool force = false;
    SceneSettings scene;
    FilterSettings filter;
};

// The range of the input's frames on disk, and its rate when the scene has none given.
bool TakeFromInput(const SceneNewArgs& a, Scene& s, std::vector<std::string>& notes,
                   std::string& error) {
    // A relative input is taken from the scene file's folder, not the working directory. For a
    // scene in /shots, ../in/f.####.png becomes /in/f.####.png.
    const fs::path base = fs::path(a.path).parent_path();
    const std::string input =
        fs::path(s.input).is_absolute() ? s.input : (base / s.input).lexically_normal().string();
    auto source = OpenSource(input, 1, error);
    if (!source) {
        return false;
    }
    if (!a.scene.frames) {
        const std::vector<int> held = source->FramesHeld();
        // An input without frames is no error: the scene can be made before its files are, and
        // keeps the range it has.
        if (held.empty()) {
            notes.push_back("no files match \"" + input + "\" yet: the range stays " +
                            std::to_string(s.firstFrame) + "-" + std::to_string(s.lastFrame) +
                            " (--frames chooses)");
        } else {
            // The ends of the list become the range, which relies on ascending order. Gaps are not
            // kept: frames 1, 2 and 5 give the range 1-5, while the note counts 3 frames.
            s.firstFrame = held.front();
            s.lastFrame = held.back();
            s.currentFrame = s.firstFrame;
            notes.push_back("frames " + std::to_string(s.firstFrame) + "-" +
                            std::to_string(s.lastFrame) + ": the " + std::to_string(held.size()) +
                            " frames of \"" + input + "\"");
        }
    }
    int num = 0, den = 1;
    // A rate given in the options wins. A source with no rate, or one whose nominal rate is not
    // accepted, leaves the scene's rate alone.
    if (!a.scene.rate && source->Rate(num, den) && IsFrameRate(NominalRate(num, den))) {
        s.frameRate = NominalRate(num, den);
        // A whole rate is stored with a numerator of 0: 25/1 gives 0 and 1, while 30000/1001 keeps
        // both numbers.
        s.exactRateNum = den == 1 ? 0 : num;
        s.exactRateDen = den;
        notes.push_back("the input's own rate: " + std::to_string(num) + "/" + std::to_string(den) +
                        ", counted as " + std::to_string(s.frameRate) + " frames a second");
    }
    // Checked last because both range and rate may have just changed. An empty message means the
    // frames fit.
    error = CheckFramesFit(s.frameRate, {s.firstFrame, s.lastFrame});
    return error.empty();
}

int Run(const SceneNewArgs& a, const GlobalOptions& global) {
    std::string error;
    std::error_code ec;
    const std::string path = AbsolutePath(a.path);
    // Tested before the plug-in is loaded, so a refusal comes early. With --force the old file
    // stays in place until SaveScene.
    if (!a.force && fs::exists(path, ec)) {
        return Complain(kExitFailed, path + ": the scene exists; use --force to replace it");
    }
    int code = 0;
    auto plugin = LoadPlugin(global, code);
    if (!plugin) {
        return code;
    }
    Scene s;
    s.output = "out/frame.####.png";
    SceneFilter f;
    if (!NewTimecodeEntry(*plugin, f, error)) {
        return Complain(kExitPlugin, error);
    }
    s.filters.push_back(std::move(f));
    // Read before the settings or the input can change it, since FollowSceneRate needs the
    // starting rate as well as the new one.
    const int pluginRate = s.frameRate;
    std::vector<std::string> notes;
    if (!ApplySceneSettings(a.scene, s, error, &notes)) {
        return Complain(kExitUsage, error);
    }
    // TakeFromInput finds the input from the scene's folder, so it gets a copy of the arguments
    // with the absolute path.
    SceneNewArgs resolved = a;
    resolved.path = path;
    if (!s.input.empty() && !TakeFromInput(resolved, s, notes, error)) {
        return Complain(kExitUsage, error);
    }
    // An fps given for the filter stands, even when it differs from the scene's rate.
    if (!a.filter.fps) {
        FollowSceneRate(s, pluginRate);
    }
    // Runs after the range and rate are final, as the time passed depends on both. A frame with no
    // valid time falls back to 0.
    if (!ApplyFilterSettings(a.filter, s.filters[0],
                             FrameTicks(s.frameRate, s.currentFrame).value_or(0), error, &notes)) {
        return Complain(kExitUsage, error);
    }
    if (!SaveScene(path, s, error)) {
        return Complain(kExitFailed, error);
    }
    // Notes go to stderr, which keeps them apart from the description on stdout.
    for (const std::string& n : notes) {
        std::fprintf(stderr, "tempomark: note: %s\n", Printable(n).c_str());
    }
    std::printf("Created %s:\n%s", Printable(path).c_str(), DescribeScene(s).c_str());
    PrintWarnings(SceneWarnings(s));
    return 0;
}

} // namespace

Command AddSceneNewCommand(CLI::App& scene, const GlobalOptions& global) {
    auto a = std::make_shared<SceneNewArgs>();
    CLI::App* command = scene.add_subcommand(
        "new", "Create a scene with one Tempomark filter. With --input, the range (and the rate) "
               "come from the input's files unless given.");
    command->add_option("file", a->path, "Scene file to create")->required();
    command->add_flag("--force", a->force, "Replace the file if it exists");
    AddSceneSettingsOptions(*command, a->scene);
    AddFilterSettingsOptions(*command, a->filter);
    // The arguments are owned by the lambda, but the global options are held by reference and must
    // outlive the command.
    return {command, [a, &global] { return Run(*a, global); }};
}

} // namespace tempomark
