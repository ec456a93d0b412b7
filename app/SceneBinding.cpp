/*
 * Turns scene entries into live filters and live filters back into scene entries. On loading,
 * BindScene takes each entry through creation, the track check, LoadConfigure, RestoreTracks and
 * then FilterUpdate, and that order matters: the block and tracks must be in place before the
 * filter fills in what is lacking. On saving, CaptureFilter reads the block and then the tracks.
 * NewTimecodeEntry and DeclaredTracks run a temporary filter through FilterUpdate and read back
 * what it made. Failures come back as false with a message in error.
 */
#include "app/SceneBinding.h"

#include "app/FrameTime.h"
#include "filter/TimecodeIdentity.h"

#include <tempohost/Interface.h>

#include <algorithm>

namespace tempomark {

bool CaptureFilter(ImageFilter& filter, SceneFilter& entry, std::string& error) {
    const DWORD size = filter.EvaluateConfigure();
    // Checked before the buffer is allocated, so a wild size costs no memory. The limit is
    // 1,048,576 bytes, and a block of exactly that size still passes.
    if (size > (1u << 20)) {
        error = "the filter reports a configuration of " + std::to_string(size) + " bytes";
        return false;
    }
    // SaveConfigure gets a bare pointer with no length, so the buffer must already have the
    // reported size. With size 0 the call is skipped, since data() of an empty vector may be null.
    entry.config.assign(size, 0);
    if (size > 0 && !filter.SaveConfigure(entry.config.data())) {
        error = "the filter did not save its configuration";
        return false;
    }
    CaptureTracks(filter, entry);
    return true;
}

bool NewTimecodeEntry(const PluginHost& plugin, SceneFilter& entry, std::string& error) {
    FilterPtr f = plugin.CreateFilter(kTimecodeClassId.partA, kTimecodeClassId.partB, error);
    if (!f) {
        return false;
    }
    // As a host does when a filter joins a scene: the filter makes its tracks.
    f->FilterUpdate();
    // CaptureFilter fills only config and tracks. Without this reset, a placement or
    // startFromPlate left in the caller's entry would carry over to the new filter.
    entry = SceneFilter();
    entry.classFirst = kTimecodeClassId.partA;
    entry.classSecond = kTimecodeClassId.partB;
    return CaptureFilter(*f, entry, error);
}

// A class the plug-in cannot make gives an empty list and its message is dropped, so callers
// cannot tell it from a filter without tracks. BindScene creates a filter of the same class first
// and reports that failure itself.
std::vector<SceneTrack> DeclaredTracks(const PluginHost& plugin, uint32_t classFirst,
                                       uint32_t classSecond) {
    std::string error;
    FilterPtr f = plugin.CreateFilter(classFirst, classSecond, error);
    if (!f) {
        return {};
    }
    f->FilterUpdate();
    SceneFilter entry;
    CaptureTracks(*f, entry);
    return entry.tracks;
}

// Stops at the first fault, testing each track for a repeated id, an unknown id, a wrong name and
// a wrong kind, in that order. Declared tracks that the entry lacks are no fault here.
bool CheckTracks(const SceneFilter& entry, const std::vector<SceneTrack>& declared,
                 std::string& error) {
    const auto named = [](const SceneTrack& t) {
        return "the track \"" + t.name + "\" (" + std::to_string(t.idFirst) + ", " +
               std::to_string(t.idSecond) + ")";
    };
    for (size_t i = 0; i < entry.tracks.size(); ++i) {
        const SceneTrack& t = entry.tracks[i];
        const auto same = [&](const SceneTrack& d) {
            return d.idFirst == t.idFirst && d.idSecond == t.idSecond;
        };
        // Looks only at the tracks before this one, so a track never matches itself and the second
        // of a pair is the one reported.
        if (std::any_of(entry.tracks.begin(), entry.tracks.begin() + long(i), same)) {
            error = named(t) + " appears twice";
            return false;
        }
        const auto d = std::find_if(declared.begin(), declared.end(), same);
        if (d == declared.end()) {
            std::string list;
            for (const SceneTrack& k : declared) {
                // Drops the ten characters of "the track " to leave the quoted name and the ids.
                // Rewording named means changing this number too.
                list += (list.empty() ? "" : ", ") + named(k).substr(10);
            }
            error = named(t) + " is not one of the filter's tracks (" +
                    (list.empty() ? std::string("it has none") : list) + ")";
            return false;
        }
        if (d->name != t.name) {
            error = named(t) + " is the filter's track \"" + d->name + "\"; its name must be that";
            return false;
        }
        if (d->kind != t.kind) {
            error =
                named(t) + " is a " + d->kind + " track of the filter, not a " + t.kind + " track";
            return false;
        }
    }
    return true;
}

// Frames become ticks at the scene's own rate. A frame that FrameTicks cannot convert becomes tick
// 0.
void SetHostTime(const Scene& scene) {
    HostInterface* ip = GetHostInterface();
    ip->SetFrameRate(scene.frameRate);
    // A scene read or checked keeps its frames within the host's time.
    ip->SetAnimRange(Interval(FrameTicks(scene.frameRate, scene.firstFrame).value_or(0),
                              FrameTicks(scene.frameRate, scene.lastFrame).value_or(0)));
    ip->SetTime(FrameTicks(scene.frameRate, scene.currentFrame).value_or(0));
}

bool CheckTimecodeTracks(const SceneFilter& entry, std::string& error) {
    if (!IsTimecodeFilter(entry)) {
        return true;
    }
    std::vector<SceneTrack> declared;
    // Value words and keys stay empty because CheckTracks compares only ids, names and kinds.
    for (const TimecodeTrack& t : kTimecodeTracks) {
        declared.push_back(SceneTrack{
            t.name, t.id.first, t.id.second, t.kind == kColorTrack ? "color" : "float", {}, {}});
    }
    return CheckTracks(entry, declared, error);
}

// On failure, filters keeps those bound before the failing entry, and error starts with the
// entry's number counted from 1.
bool BindScene(const Scene& scene, const PluginHost& plugin, std::vector<FilterPtr>& filters,
               std::string& error) {
    filters.clear();
    for (size_t i = 0; i < scene.filters.size(); ++i) {
        const SceneFilter& entry = scene.filters[i];
        const std::string where = "filter " + std::to_string(i + 1) + ": ";
        FilterPtr f = plugin.CreateFilter(entry.classFirst, entry.classSecond, error);
        if (!f) {
            error = where + error;
            return false;
        }
        // Must come before RestoreTracks, which goes by id and takes the kind from the entry, so
        // it would add a track under an id the filter never declared.
        if (!CheckTracks(entry, DeclaredTracks(plugin, entry.classFirst, entry.classSecond),
                         error)) {
            error = where + error;
            return false;
        }
        const DWORD size = f->EvaluateConfigure();
        // LoadConfigure is handed no length, so a block of another size has to be stopped here.
        if (entry.config.size() != size) {
            error = where + "the configuration block has " + std::to_string(entry.config.size()) +
                    " bytes; the filter takes " + std::to_string(size);
            return false;
        }
        std::vector<uint8_t> block = entry.config; // the filter may keep reading its copy only
        if (size > 0 && !f->LoadConfigure(block.data())) {
            error = where + "the filter refused its configuration block (wrong signature)";
            return false;
        }
        if (!RestoreTracks(*f, entry, error)) {
            error = where + error;
            return false;
        }
        // Tracks the scene lacks are made from the record, as on a first setup.
        f->FilterUpdate();
        filters.push_back(std::move(f));
    }
    return true;
}

} // namespace tempomark
