// The settings `scene new` and `scene set` take, in the words people type,
// and how they change a scene: the scene's own settings, and the plain
// settings of a time-code filter (animated ones go into its tracks at the
// scene's current frame, as the setup dialog puts them).
#pragma once

#include "app/Scene.h"

#include <optional>
#include <string>

namespace tempomark {

struct FilterSettings {
    std::optional<std::string> start, mode, prefix, value, position, size, textColor, backColor,
        box, font, weight, italic;
    std::optional<int> fps;
    bool Any() const;
};

struct SceneSettings {
    std::optional<int> rate, current;
    std::optional<std::string> frames, input, output, frameSize;
};

// Each fails with a message naming the option and what it takes; the scene
// may then be partly changed, so callers save nothing.
bool ApplyFilterSettings(const FilterSettings& p, SceneFilter& f, int32_t currentTime,
                         std::string& error);
bool ApplySceneSettings(const SceneSettings& s, Scene& scene, std::string& error);

} // namespace tempomark
