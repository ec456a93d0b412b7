// `tempomark scene key FILE`: one key set or removed on one track, in the
// track's own units.
#include "app/commands/Command.h"

#include "app/FrameTime.h"
#include "app/SceneBinding.h"
#include "app/TimecodeRecord.h"

#include <algorithm>

namespace tempomark {

namespace {

// Loads a scene, finds one filter and one of its tracks, edits that track's keys in memory and
// writes the scene back. SaveScene is reached only after every check has passed, so a refused edit
// leaves the file as it was. The parsed options live in one shared struct: the command line fills
// it and the callback reads it later. The pointers to filter and track point into the loaded
// scene, so a change made through them is what gets saved.
struct SceneKeyArgs {
    std::string path, track, value, interpolation = "linear";
    int frame = 0, filter = 1;
    bool remove = false;
};

// A track by its name, or a time-code track by the name people type.
SceneTrack* FindTrack(SceneFilter& f, const std::string& name) {
    if (SceneTrack* t = f.FindTrack(name)) {
        return t;
    }
    // The filter's own track names are tried first, so an exact name wins over a typed one. A
    // typed name that is known can still give null here when this filter lacks the track.
    const TimecodeTrack* track = FindTimecodeTrack(name);
    return track != nullptr ? f.FindTrack(track->name) : nullptr;
}

int Run(const SceneKeyArgs& a) {
    std::string error;
    const std::string path = AbsolutePath(a.path);
    auto s = LoadScene(path, error);
    if (!s) {
        return Complain(kExitUsage, error);
    }
    // Copied before any edit, so that ReportSceneEdit can compare the two states.
    const Scene before = *s;
    SceneFilter* f = PickFilter(*s, a.filter, path, error);
    if (f == nullptr) {
        return Complain(kExitUsage, error);
    }
    if (!CheckTimecodeTracks(*f, error)) {
        return Complain(kExitUsage, a.path + ": filter " + std::to_string(a.filter) + ": " + error);
    }
    SceneTrack* t = FindTrack(*f, a.track);
    if (t == nullptr) {
        return Complain(kExitUsage, path + ": the filter has no track \"" + a.track + "\"");
    }
    const TimecodeTrack* known = TimecodeTrackOf(*f, *t);
    // A named anchor locks the tracks with integerBits, and a size in percent locks only the size
    // track. With a percent size and an empty anchor, the integerBits tracks can still be keyed.
    // Removing a key is let through in either case.
    const bool placed = known != nullptr && ((known->integerBits && !f->placement.anchor.empty()) ||
                                             (known->id == kTrackSize && f->placement.sizePercent));
    if (placed && !a.remove) {
        return Complain(
            kExitUsage,
            path + ": filter " + std::to_string(a.filter) + " is placed by the host (" +
                (known->id == kTrackSize ? "a size in percent" : "anchor " + f->placement.anchor) +
                "), which sets its " + t->name +
                " track for each frame size; give --position or "
                "--size in pixels first");
    }
    const std::optional<TimeValue> time = FrameTicks(s->frameRate, a.frame);
    if (!time) {
        return Complain(kExitUsage, CheckFramesFit(s->frameRate, {a.frame}));
    }
    // Finds the first key at or after the wanted time, which relies on the keys being in time
    // order. With keys at frames 0, 10 and 20, frame 10 finds its own key, frame 15 finds the one
    // at 20, and frame 30 gives end().
    const auto at = std::find_if(t->keys.begin(), t->keys.end(),
                                 [&](const SceneKey& k) { return k.time >= *time; });
    if (a.remove) {
        // The key found may be a later one, so its time must match exactly before it is erased.
        if (at == t->keys.end() || at->time != *time) {
            return Complain(kExitUsage, path + ": the track \"" + t->name +
                                            "\" has no key at frame " + std::to_string(a.frame));
        }
        t->keys.erase(at);
    } else {
        // --value can't be marked required on the command line, because --remove works without it.
        if (a.value.empty()) {
            return Complain(kExitUsage, "give the key's value with --value");
        }
        if (!IsInterpolation(a.interpolation)) {
            return Complain(kExitUsage, "--interpolation takes linear, constant or smooth");
        }
        std::vector<uint32_t> bits;
        if (!ParseTrackValue(UnitsOf(*f, *t), t->name, a.value, bits, error)) {
            return Complain(kExitUsage, error);
        }
        const SceneKey key{*time, bits, a.interpolation};
        // A key at the same time is replaced whole, its interpolation included: without
        // --interpolation it becomes linear. Otherwise, inserting before the later key, or at the
        // end, keeps the order the search needs.
        if (at != t->keys.end() && at->time == *time) {
            *at = key;
        } else {
            t->keys.insert(at, key);
        }
    }
    if (!SaveScene(path, *s, error)) {
        return Complain(kExitFailed, error);
    }
    ReportSceneEdit(path, before, *s, {});
    return 0;
}

} // namespace

Command AddSceneKeyCommand(CLI::App& scene, const GlobalOptions&) {
    auto a = std::make_shared<SceneKeyArgs>();
    CLI::App* command = scene.add_subcommand(
        "key", "Set or remove a key on one of the six tracks, in the track's own units, and say "
               "what changed.");
    command->add_option("file", a->path, "Scene file")->required();
    command
        ->add_option("--track", a->track,
                     "X, Y, text-color, back-color, size or value (or the track's name)")
        ->required();
    command->add_option("--frame", a->frame, "Frame of the key")->required();
    command->add_option("--value", a->value,
                        "Pixels for X and Y, #RRGGBB or R,G,B for colours, a number otherwise; "
                        "bits:0x... for raw 32-bit patterns");
    command->add_option("--interpolation", a->interpolation, "linear, constant or smooth");
    command->add_flag("--remove", a->remove, "Remove the key at this frame");
    AddFilterOption(*command, a->filter);
    // The lambda shares ownership of the arguments, which keeps them alive after this function
    // returns.
    return {command, [a] { return Run(*a); }};
}

} // namespace tempomark
