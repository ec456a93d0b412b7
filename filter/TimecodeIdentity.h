// What a host knows the time-code filter by: its class id, its six tracks and
// the record that holds their working copies. The plug-in's own code and the
// host's side (the tempomark program, tests, fuzzers) take these facts from
// here; none of them writes one again.
#pragma once

#include <windows.h>

#include "filter/TimecodeConfig.h"
#include "host/ClassDesc.h"
#include "host/TrackId.h"

#include <cstddef>

// The class id's first word is the configuration record's signature.
inline constexpr ClassId kTimecodeClassId{kTimecodeSignature, 0x25DE73BB};

// Controller kinds as AddParameterTrack takes them.
inline constexpr int kColorTrack = 0;
inline constexpr int kFloatTrack = 1;

inline constexpr TrackId kTrackX{1, 16};
inline constexpr TrackId kTrackY{2, 32};
inline constexpr TrackId kTrackTextColor{3, 48};
inline constexpr TrackId kTrackBackColor{4, 64};
inline constexpr TrackId kTrackSize{5, 80};
inline constexpr TrackId kTrackValue{6, 96};

struct TimecodeTrack {
    TrackId id;
    const char* name; // as the host's track view shows it
    int kind;         // kColorTrack or kFloatTrack
    // The record field that holds the track's working copy.
    size_t recordOffset;
    // "X" and "Y" hold the four bytes of an integer field as a float's bit
    // pattern: 100 pixels is the pattern 0x00000064, not 100.0.
    bool integerBits;
};

// The six tracks, in the order they are created. Scenes that hosts have saved
// hold these ids, names and value forms: none of them may change.
inline constexpr TimecodeTrack kTimecodeTracks[] = {
    {kTrackX, "X", kFloatTrack, offsetof(TimecodeConfig, posX), true},
    {kTrackY, "Y", kFloatTrack, offsetof(TimecodeConfig, posY), true},
    {kTrackTextColor, "Text Color", kColorTrack, offsetof(TimecodeConfig, textColor), false},
    {kTrackBackColor, "Back Color", kColorTrack, offsetof(TimecodeConfig, backColor), false},
    {kTrackSize, "Size", kFloatTrack, offsetof(TimecodeConfig, fontSize), false},
    {kTrackValue, "Value", kFloatTrack, offsetof(TimecodeConfig, value), false},
};
