// The filter's persisted settings. Hosts store these 388 bytes with their
// scenes and hand them back on load, so the layout below may never change:
// no field moves, grows or is reordered, and the signature stays 0x2E3E2CEF.
#pragma once

#include <windows.h>

#include "host/Color.h"

#include <cstddef>

constexpr DWORD kTimecodeSignature = 0x2E3E2CEF;

struct TimecodeConfig {
    DWORD signature;
    LONG startHours;
    LONG startMinutes;
    LONG startSeconds;
    LONG startFrames;
    LONG framesPerSecond;
    LONG posX; // the "X" track holds these four bytes as a float's bit pattern
    LONG posY;
    Color textColor;
    Color backColor;
    LONG useBackground;
    float fontSize;
    LOGFONTA logFont;
    LONG showValue;
    float value;
    char prefix[256]; // NUL-terminated when written by us; a loaded block may lack it
};

static_assert(sizeof(LOGFONTA) == 60);
static_assert(offsetof(LOGFONTA, lfWeight) == 16);
static_assert(offsetof(LOGFONTA, lfItalic) == 20);
static_assert(offsetof(LOGFONTA, lfCharSet) == 23);
static_assert(offsetof(LOGFONTA, lfQuality) == 26);
static_assert(offsetof(LOGFONTA, lfFaceName) == 28);
static_assert(sizeof(Color) == 12);
static_assert(sizeof(TimecodeConfig) == 388);
static_assert(offsetof(TimecodeConfig, startHours) == 4);
static_assert(offsetof(TimecodeConfig, startFrames) == 16);
static_assert(offsetof(TimecodeConfig, framesPerSecond) == 20);
static_assert(offsetof(TimecodeConfig, posX) == 24);
static_assert(offsetof(TimecodeConfig, posY) == 28);
static_assert(offsetof(TimecodeConfig, textColor) == 32);
static_assert(offsetof(TimecodeConfig, backColor) == 44);
static_assert(offsetof(TimecodeConfig, useBackground) == 56);
static_assert(offsetof(TimecodeConfig, fontSize) == 60);
static_assert(offsetof(TimecodeConfig, logFont) == 64);
static_assert(offsetof(TimecodeConfig, showValue) == 124);
static_assert(offsetof(TimecodeConfig, value) == 128);
static_assert(offsetof(TimecodeConfig, prefix) == 132);
