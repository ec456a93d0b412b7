// The time code and frame rate an image file's header carries: OpenEXR's
// timeCode and framesPerSecond, the DPX header's time code and frame rates,
// as the image library names them (smpte:TimeCode, FramesPerSecond,
// dpx:FrameRate, dpx:TemporalFrameRate).
#pragma once

#include "app/FrameIO.h"

#include <OpenImageIO/imageio.h>

#include <optional>

namespace tempomark {

// The header's time code, counted at rate frames a second (firstFrame is the
// count from 00:00:00:00; with no rate known, rate is 0 and firstFrame too).
std::optional<PlateTimecode> ImageTimecode(const OIIO::ImageSpec& header, int rate);

// The header's frame rate, exactly (an NTSC rate stored as a decimal, as DPX
// does, is read as N x 1000/1001); false when it names none.
bool ImageRate(const OIIO::ImageSpec& header, long long& num, long long& den);

// A time code's frame count at rate from its parts; 0 parts beyond the rate
// are taken as they are.
long long TimecodeFrames(int hours, int minutes, int seconds, int frames, int rate);

} // namespace tempomark
