// `tempomark scene new FILE`: a scene with one time-code filter, as the
// plug-in makes it, with the settings given.
#include "app/commands/Command.h"

#include "app/FrameTime.h"
#include "app/SceneBinding.h"

#include <filesystem>

namespace tempomark {

namespace {

struct SceneNewArgs {
    std::string path;
    bool force = false;
    SceneSettings scene;
    FilterSettings filter;
};

int Run(const SceneNewArgs& a, const GlobalOptions& global) {
    std::string error;
    std::error_code ec;
    if (!a.force && std::filesystem::exists(a.path, ec)) {
        return Complain(kExitFailed, a.path + ": the scene exists; use --force to replace it");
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
    if (!ApplySceneSettings(a.scene, s, error) ||
        !ApplyFilterSettings(a.filter, s.filters[0],
                             FrameTicks(s.frameRate, s.currentFrame).value_or(0), error)) {
        return Complain(kExitUsage, error);
    }
    if (!SaveScene(a.path, s, error)) {
        return Complain(kExitFailed, error);
    }
    return 0;
}

} // namespace

Command AddSceneNewCommand(CLI::App& scene, const GlobalOptions& global) {
    auto a = std::make_shared<SceneNewArgs>();
    CLI::App* command = scene.add_subcommand("new", "Create a scene with one Tempomark filter.");
    command->add_option("file", a->path, "Scene file to create")->required();
    command->add_flag("--force", a->force, "Replace the file if it exists");
    AddSceneSettingsOptions(*command, a->scene);
    AddFilterSettingsOptions(*command, a->filter);
    return {command, [a, &global] { return Run(*a, global); }};
}

} // namespace tempomark
