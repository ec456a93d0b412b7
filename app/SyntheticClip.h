// The embedded default's frames: a clip made in memory that shows motion.
#pragma once

#include "app/ImageIO.h"

namespace tempomark {

// An 8-bit RGB frame: a slowly turning colour field, a band sweeping left to
// right and a ball bouncing across, so that a person sees the clip move.
// Frame frame of frameCount; a frame without a bitmap when memory runs out.
Frame MakeSyntheticFrame(int width, int height, long long frame, long long frameCount);

} // namespace tempomark
