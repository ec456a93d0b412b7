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
// LoadConfigure, and rebuilds its tracks with their keys, bit for bit.
bool BindScene(const Scene& scene, const PluginHost& plugin, std::vector<FilterPtr>& filters,
               std::string& error);

// The scene entry of a new time-code filter: its class id, the block it saves
// and the tracks it makes for itself, as they are.
bool NewTimecodeEntry(const PluginHost& plugin, SceneFilter& entry, std::string& error);

// The filter's block and tracks as a scene keeps them.
bool CaptureFilter(ImageFilter& filter, SceneFilter& entry, std::string& error);

// Track transfer between a scene entry and a filter's track node.
bool RestoreTracks(ImageFilter& filter, const SceneFilter& entry, std::string& error);
void CaptureTracks(ImageFilter& filter, SceneFilter& entry);

} // namespace tempomark
