// The time code a movie carries: the one its first frame's stamp shows, and
// the stamp's start taken from a plate's own time code.
#pragma once

#include "app/FrameIO.h"
#include "app/Scene.h"

#include <optional>
#include <string>

namespace tempomark {

// A frame count as non-drop "HH:MM:SS:FF" at rate frames a second.
std::string TimecodeText(unsigned long long frames, unsigned rate);

struct StampedTimecode {
    std::string text; // "01:00:00:00"
    int rate = 0;     // the rate the stamp counts at
};

// What the scene's first time-code filter (in time-code mode) stamps on the
// frame jobFrameIndex of the job, worked out as the filter does; nothing when
// no filter stamps a time code.
std::optional<StampedTimecode> StampedAt(const Scene& scene, int jobFrameIndex);

// Sets every time-code filter of the scene that starts from the plate
// (startFromPlate) to start at the plate's time code of the scene's first
// frame and to count at the plate's rate. plateFrame is the scene's first
// frame counted from the plate's first frame.
bool StartFromPlate(Scene& scene, const PlateTimecode& plate, long long plateFrame,
                    std::string& error);

} // namespace tempomark
