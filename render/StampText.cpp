#include "render/StampText.h"

#include <stdio.h>
#include <string.h>

DWORD TimecodeFrameNumber(const TimecodeConfig& config, LONG frameIndex) {
    const DWORD seconds = DWORD(config.startSeconds) + 60u * DWORD(config.startMinutes) +
                          3600u * DWORD(config.startHours);
    return DWORD(config.startFrames) + seconds * DWORD(config.framesPerSecond) + DWORD(frameIndex);
}

TimecodeParts SplitFrameNumber(DWORD n, DWORD f) {
    TimecodeParts parts = {0, 0, 0, 0};
    const DWORD framesPerHour = f * 3600u;
    const DWORD framesPerMinute = f * 60u;
    if (framesPerHour != 0) {
        parts.hours = n / framesPerHour;
        n -= parts.hours * framesPerHour;
    }
    if (framesPerMinute != 0) {
        parts.minutes = n / framesPerMinute;
        n -= parts.minutes * framesPerMinute;
    }
    if (f != 0) {
        parts.seconds = n / f;
        n -= parts.seconds * f;
    }
    parts.frames = n;
    return parts;
}

void FormatTimecodeText(StampTextBuffer text, const TimecodeParts& parts) {
    // Unsigned conversions: the same digits as "%02d" for every part up to
    // 2^31 - 1, and no negative numbers beyond.
    snprintf(text, sizeof(StampTextBuffer), "%02u:%02u:%02u:%02u", unsigned(parts.hours),
             unsigned(parts.minutes), unsigned(parts.seconds), unsigned(parts.frames));
}

void FormatValueText(StampTextBuffer text, const char (&prefix)[256], float value) {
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
