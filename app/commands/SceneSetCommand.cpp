// `tempomark scene set FILE`: a scene's own settings and one filter's plain
// settings changed in place.
#include "app/commands/Command.h"

#include "app/FrameTime.h"
#include "app/SceneBinding.h"

namespace tempomark {

namespace {

struct SceneSetArgs {
    std::string path;
    int filter = 1;
    SceneSettings scene;
    FilterSettings plain;
};

int Run(const SceneSetArgs& a) {
    std::string error;
    auto s = LoadScene(a.path, error);
    if (!s) {
        return Complain(kExitUsage, error);
    }
    SceneFilter* f = nullptr;
    if (a.plain.Any() && (f = PickFilter(*s, a.filter, a.path, error)) == nullptr) {
        return Complain(kExitUsage, error);
    }
    // Values are written in the track's kind: a track the filter would read
    // as another kind is refused before anything is saved.
    if (f != nullptr && !CheckTimecodeTracks(*f, error)) {
        return Complain(kExitUsage, a.path + ": filter " + std::to_string(a.filter) + ": " + error);
    }
    if (!ApplySceneSettings(a.scene, *s, error) ||
        (f != nullptr &&
         !ApplyFilterSettings(a.plain, *f, FrameTicks(s->frameRate, s->currentFrame).value_or(0),
                              error))) {
        return Complain(kExitUsage, a.path + ": " + error);
    }
    if (!SaveScene(a.path, *s, error)) {
        return Complain(kExitFailed, error);
    }
    return 0;
}

} // namespace

Command AddSceneSetCommand(CLI::App& scene, const GlobalOptions&) {
    auto a = std::make_shared<SceneSetArgs>();
    CLI::App* command = scene.add_subcommand(
        "set", "Change a scene's settings and its filter's plain settings. An animated setting "
               "(position, size, colours, value) is set at the current frame: the track's value "
               "when it has no keys, else a key there.");
    command->add_option("file", a->path, "Scene file")->required();
    AddFilterOption(*command, a->filter);
    AddSceneSettingsOptions(*command, a->scene);
    AddFilterSettingsOptions(*command, a->plain);
    return {command, [a] { return Run(*a); }};
}

} // namespace tempomark
