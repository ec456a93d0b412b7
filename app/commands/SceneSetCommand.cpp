// `tempomark scene set FILE`: a scene's own settings and one filter's
// settings changed in place, and what changed said.
#include "app/commands/Command.h"

#include "app/FrameTime.h"
#include "app/SceneBinding.h"

namespace tempomark {

namespace {

// Edits a scene file in place: it is loaded, the scene's own settings are applied first, then one
// filter's, and the file is saved only after both have been accepted, so a refused value leaves it
// untouched. The copy taken after loading serves both the report of changes and the old frame
// rate.
struct SceneSetArgs {
    std::string path;
    int filter = 1;
    SceneSettings scene;
    FilterSettings plain;
};

int Run(const SceneSetArgs& a) {
    std::string error;
    const std::string path = AbsolutePath(a.path);
    auto s = LoadScene(path, error);
    if (!s) {
        return Complain(kExitUsage, error);
    }
    const Scene before = *s;
    SceneFilter* picked = nullptr;
    // The filter number is looked up only when some filter setting was given; scene settings alone
    // do not depend on it.
    if (a.plain.Any() && (picked = PickFilter(*s, a.filter, path, error)) == nullptr) {
        return Complain(kExitUsage, error);
    }
    // Values are written in the track's kind: a track the filter would read
    // as another kind is refused before anything is saved.
    if (picked != nullptr && !CheckTimecodeTracks(*picked, error)) {
        return Complain(kExitUsage, path + ": filter " + std::to_string(a.filter) + ": " + error);
    }
    std::vector<std::string> notes;
    if (!ApplySceneSettings(a.scene, *s, error, &notes)) {
        return Complain(kExitUsage, path + ": " + error);
    }
    // The scene already holds the new rate here, so the old one has to come from the copy. An fps
    // among the filter settings skips this step.
    if (a.scene.rate && !a.plain.fps) {
        FollowSceneRate(*s, before.frameRate);
    }
    // The time handed on is worked out from the scene as it stands after its own settings were
    // applied, or tick 0 when FrameTicks gives no value.
    SceneFilter* f = a.plain.Any() ? PickFilter(*s, a.filter, path, error) : nullptr;
    if (f != nullptr &&
        !ApplyFilterSettings(a.plain, *f, FrameTicks(s->frameRate, s->currentFrame).value_or(0),
                             error, &notes)) {
        return Complain(kExitUsage, path + ": " + error);
    }
    if (!SaveScene(path, *s, error)) {
        return Complain(kExitFailed, error);
    }
    ReportSceneEdit(path, before, *s, notes);
    return 0;
}

} // namespace

Command AddSceneSetCommand(CLI::App& scene, const GlobalOptions&) {
    auto a = std::make_shared<SceneSetArgs>();
    CLI::App* command = scene.add_subcommand(
        "set", "Change a scene's settings and a filter's settings, and say what changed. An "
               "animated setting (position, size, colours, value) is set at the current frame: "
               "the track's value when it has no keys, else a key there. A new --rate takes the "
               "time codes that counted at the old rate along.");
    command->add_option("file", a->path, "Scene file")->required();
    AddFilterOption(*command, a->filter);
    AddSceneSettingsOptions(*command, a->scene);
    AddFilterSettingsOptions(*command, a->plain);
    return {command, [a] { return Run(*a); }};
}

} // namespace tempomark
