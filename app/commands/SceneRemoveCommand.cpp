// `tempomark scene remove FILE --filter N`: one filter out of a scene.
#include "app/commands/Command.h"

#include <cstdio>

namespace tempomark {

namespace {

// Deletes one filter from a scene file: the scene is loaded, the filter number checked, the entry
// erased and the file saved before success is reported. The parsed arguments sit in a shared
// struct that the returned closure keeps alive, since the parser fills it after registration has
// returned.
struct SceneRemoveArgs {
    std::string path;
    int filter = 0;
};

int Run(const SceneRemoveArgs& a) {
    std::string error;
    const std::string path = AbsolutePath(a.path);
    auto s = LoadScene(path, error);
    if (!s) {
        return Complain(kExitUsage, error);
    }
    if (PickFilter(*s, a.filter, path, error) == nullptr) {
        return Complain(kExitUsage, error);
    }
    const Scene before = *s;
    // Filter numbers count from 1 and the vector from 0, so --filter 2 erases index 1.
    s->filters.erase(s->filters.begin() + (a.filter - 1));
    if (!SaveScene(path, *s, error)) {
        return Complain(kExitFailed, error);
    }
    std::printf("Removed filter %d", a.filter);
    // With three filters, removing 2 leaves two and prints the note (2 <= 2); removing 3 also
    // leaves two but prints none.
    if (size_t(a.filter) <= s->filters.size()) {
        std::printf("; the filters after it are numbered from %d now", a.filter);
    }
    std::printf("\n");
    ReportSceneEdit(path, before, *s, {});
    return 0;
}

} // namespace

Command AddSceneRemoveCommand(CLI::App& scene, const GlobalOptions&) {
    auto a = std::make_shared<SceneRemoveArgs>();
    CLI::App* command = scene.add_subcommand("remove", "Remove one filter from a scene.");
    command->add_option("file", a->path, "Scene file")->required();
    command->add_option("--filter", a->filter, "Which filter (1 for the first)")
        ->required()
        ->check(CLI::PositiveNumber);
    return {command, [a] { return Run(*a); }};
}

} // namespace tempomark
