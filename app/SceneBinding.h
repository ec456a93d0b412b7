// Between a scene file and live filters: what a host does when it loads and
// saves a scene.
#pragma once

#include "app/PluginHost.h"
#include "app/Scene.h"

#include <string>
#include <vector>

namespace tempomark {

// The host's time as a scene sets it: its frame rate, its range as the
// animation range, its current frame as the current time.
void SetHostTime(const Scene& scene);

// Makes each filter of the scene through the plug-in, hands it its block with
// LoadConfigure, and rebuilds its tracks with their keys, bit for bit. Every
// track must be one the filter itself declares, under its name and of its
// kind: a scene cannot make the filter read a colour into a number.
bool BindScene(const Scene& scene, const PluginHost& plugin, std::vector<FilterPtr>& filters,
               std::string& error);

// The scene entry of a new time-code filter: its class id, the block it saves
// and the tracks it makes for itself, as they are.
bool NewTimecodeEntry(const PluginHost& plugin, SceneFilter& entry, std::string& error);

// The filter's block and tracks as a scene keeps them.
bool CaptureFilter(ImageFilter& filter, SceneFilter& entry, std::string& error);

// The tracks a new filter of the class makes for itself, as a scene keeps them.
std::vector<SceneTrack> DeclaredTracks(const PluginHost& plugin, uint32_t classFirst,
                                       uint32_t classSecond);

// Whether every track of entry is one of declared, by id, name and kind;
// otherwise error names the track.
bool CheckTracks(const SceneFilter& entry, const std::vector<SceneTrack>& declared,
                 std::string& error);

// For a time-code filter's entry, CheckTracks against the tracks its identity
// declares, for commands that edit a scene without loading the plug-in.
bool CheckTimecodeTracks(const SceneFilter& entry, std::string& error);

// Track transfer between a scene entry and a filter's track node.
bool RestoreTracks(ImageFilter& filter, const SceneFilter& entry, std::string& error);
void CaptureTracks(ImageFilter& filter, SceneFilter& entry);

} // namespace tempomark
