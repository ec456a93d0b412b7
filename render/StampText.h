// The two stamp texts and the time-code arithmetic, free of canvas and
// track code so that tables of cases reach them directly.
#pragma once

#include <windows.h>

#include "filter/TimecodeConfig.h"

#include <stdio.h>
#include <string.h>

// Room for 255 characters and the terminator.
typedef char StampTextBuffer[256];

struct TimecodeParts {
    DWORD hours;
    DWORD minutes;
    DWORD seconds;
    DWORD frames;
};

// The time-code arithmetic is written here in the header alone, so that the
// host's side (a movie's time code track) takes the same rule the stamp shows.

// startFrames + (startSeconds + 60 startMinutes + 3600 startHours) x rate +
// frameIndex, modulo 2^32.
inline DWORD TimecodeFrameNumber(const TimecodeConfig& config, LONG frameIndex) {
    const DWORD seconds = DWORD(config.startSeconds) + 60u * DWORD(config.startMinutes) +
                          3600u * DWORD(config.startHours);
    return DWORD(config.startFrames) + seconds * DWORD(config.framesPerSecond) + DWORD(frameIndex);
}

// Splits a frame number at a rate, all unsigned 32-bit. A unit whose length in
// frames is 0 (a rate of 0, or one whose product with 3600 or 60 wraps to 0)
// counts as 0 and leaves the frames to the smaller units, so a rate of 0 shows
// the whole frame number in the frames field.
inline TimecodeParts SplitFrameNumber(DWORD n, DWORD framesPerSecond) {
    TimecodeParts parts = {0, 0, 0, 0};
    const DWORD framesPerHour = framesPerSecond * 3600u;
    const DWORD framesPerMinute = framesPerSecond * 60u;
    if (framesPerHour != 0) {
        parts.hours = n / framesPerHour;
        n -= parts.hours * framesPerHour;
    }
    if (framesPerMinute != 0) {
        parts.minutes = n / framesPerMinute;
        n -= parts.minutes * framesPerMinute;
    }
    if (framesPerSecond != 0) {
        parts.seconds = n / framesPerSecond;
        n -= parts.seconds * framesPerSecond;
    }
    parts.frames = n;
    return parts;
}

// "HH:MM:SS:FF", each part at least two digits.
inline void FormatTimecodeText(StampTextBuffer text, const TimecodeParts& parts) {
    // Unsigned conversions: the same digits as "%02d" for every part up to
    // 2^31 - 1, and no negative numbers beyond.
    snprintf(text, sizeof(StampTextBuffer), "%02u:%02u:%02u:%02u", unsigned(parts.hours),
             unsigned(parts.minutes), unsigned(parts.seconds), unsigned(parts.frames));
}

// The prefix (at most its first 255 bytes, terminated or not) followed by the
// value as "%.3g". When both do not fit, the prefix is cut so the number stays
// whole. In the header too, so that a host measuring the stamp's text (to
// place it) takes the text the stamp shows.
inline void FormatValueText(StampTextBuffer text, const char (&prefix)[256], float value) {
    char number[64];
    const int numberLength = snprintf(number, sizeof number, "%.3g", double(value));
    const size_t room = sizeof(StampTextBuffer) - 1 - size_t(numberLength > 0 ? numberLength : 0);
    // A loaded record may hold a prefix without a terminator: never look past its field.
    const void* end = memchr(prefix, '\0', 255);
    size_t prefixLength = end ? size_t(static_cast<const char*>(end) - prefix) : 255;
    if (prefixLength > room) {
        prefixLength = room;
    }
    memcpy(text, prefix, prefixLength);
    memcpy(text + prefixLength, number, size_t(numberLength > 0 ? numberLength : 0) + 1);
}
