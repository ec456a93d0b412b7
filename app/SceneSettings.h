// The settings `scene new`, `scene set`, `scene add` and `render` take, in the
// words people type, and how they change a scene: the scene's own settings,
// and the settings of a time-code filter (animated ones go into its tracks at
// the scene's current frame, as the setup dialog puts them; placements on the
// frame and a start from the plate are the host's, kept beside the filter).
#pragma once

#include "app/Scene.h"

#include <optional>
#include <string>
#include <vector>

namespace tempomark {

struct FilterSettings {
    std::optional<std::string> start, fps, mode, prefix, value, position, size, textColor,
        backColor, box, font, weight, italic, anchor, margin;
    bool dropFrame = false;
    bool Any() const;
};

struct SceneSettings {
    std::optional<std::string> rate;
    std::optional<int> current;
    std::optional<std::string> frames, input, output, frameSize;
};

// The margin an anchor takes when none is given: 3% of the frame's height.
inline constexpr double kDefaultMarginPercent = 3.0;

// Each fails with a message naming the option and what it takes; the scene
// may then be partly changed, so callers save nothing. What is worth a line
// to the user (a rate counted as another) is added to notes.
bool ApplyFilterSettings(const FilterSettings& p, SceneFilter& f, int32_t currentTime,
                         std::string& error, std::vector<std::string>* notes = nullptr);
bool ApplySceneSettings(const SceneSettings& s, Scene& scene, std::string& error,
                        std::vector<std::string>* notes = nullptr);

// The time-code filters that counted at oldRate count at the scene's rate:
// the time code follows the scene's rate unless told otherwise.
void FollowSceneRate(Scene& scene, int oldRate);

} // namespace tempomark
