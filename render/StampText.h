// The two stamp texts and the time-code arithmetic, free of canvas and
// track code so that tables of cases reach them directly.
#pragma once

#include <windows.h>

#include "filter/TimecodeConfig.h"

// Room for 255 characters and the terminator.
typedef char StampTextBuffer[256];

struct TimecodeParts {
    DWORD hours;
    DWORD minutes;
    DWORD seconds;
    DWORD frames;
};

// startFrames + (startSeconds + 60 startMinutes + 3600 startHours) x rate +
// frameIndex, modulo 2^32.
DWORD TimecodeFrameNumber(const TimecodeConfig& config, LONG frameIndex);

// Splits a frame number at a rate, all unsigned 32-bit. A unit whose length in
// frames is 0 (a rate of 0, or one whose product with 3600 or 60 wraps to 0)
// counts as 0 and leaves the frames to the smaller units, so a rate of 0 shows
// the whole frame number in the frames field.
TimecodeParts SplitFrameNumber(DWORD frameNumber, DWORD framesPerSecond);

// "HH:MM:SS:FF", each part at least two digits.
void FormatTimecodeText(StampTextBuffer text, const TimecodeParts& parts);

// The prefix (at most its first 255 bytes, terminated or not) followed by the
// value as "%.3g". When both do not fit, the prefix is cut so the number stays whole.
void FormatValueText(StampTextBuffer text, const char (&prefix)[256], float value);
