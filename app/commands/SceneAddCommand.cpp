// `tempomark scene add FILE`: one more time-code filter in a scene, after the
// others, with the settings given: a second stamp (a record time code beside
// the source's, a shot name beside the time code).
#include "app/commands/Command.h"

#include "app/FrameTime.h"
#include "app/SceneBinding.h"
#include "app/TimecodeRecord.h"

#include <cstdio>

namespace tempomark {

namespace {

struct SceneAddArgs {
    std::string path;
    FilterSettings settings;
};

int Run(const SceneAddArgs& a, const GlobalOptions& global) {
    std::string error;
    const std::string path = AbsolutePath(a.path);
    auto s = LoadScene(path, error);
    if (!s) {
        return Complain(kExitUsage, error);
    }
    int code = 0;
    auto plugin = LoadPlugin(global, code);
    if (!plugin) {
        return code;
    }
    const Scene before = *s;
    SceneFilter f;
    if (!NewTimecodeEntry(*plugin, f, error)) {
        return Complain(kExitPlugin, error);
    }
    // The new stamp counts at the scene's rate unless told otherwise.
    if (auto c = ReadRecord(f.config)) {
        c->framesPerSecond = s->frameRate;
        f.config = RecordBytes(*c);
    }
    s->filters.push_back(std::move(f));
    std::vector<std::string> notes;
    if (!ApplyFilterSettings(a.settings, s->filters.back(),
                             FrameTicks(s->frameRate, s->currentFrame).value_or(0), error,
                             &notes)) {
        return Complain(kExitUsage, path + ": " + error);
    }
    if (!SaveScene(path, *s, error)) {
        return Complain(kExitFailed, error);
    }
    std::printf("Added filter %zu\n", s->filters.size());
    ReportSceneEdit(path, before, *s, notes);
    return 0;
}

} // namespace

Command AddSceneAddCommand(CLI::App& scene, const GlobalOptions& global) {
    auto a = std::make_shared<SceneAddArgs>();
    CLI::App* command = scene.add_subcommand(
        "add", "Add a Tempomark filter after the scene's others: another stamp on the same "
               "frames. Other commands reach it with --filter N.");
    command->add_option("file", a->path, "Scene file")->required();
    AddFilterSettingsOptions(*command, a->settings);
    return {command, [a, &global] { return Run(*a, global); }};
}

} // namespace tempomark
