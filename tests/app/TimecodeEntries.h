// Time-code filters as scene entries for the host's tests, made without the
// plug-in: its default record, and an entry with its six tracks.
#pragma once

#include "app/TimecodeRecord.h"

#include <cstring>

// The record a new filter holds: 30 fps, black on a white box, Arial 10.
inline TimecodeConfig DefaultRecord() {
    TimecodeConfig c{};
    c.signature = kTimecodeSignature;
    c.framesPerSecond = 30;
    c.backColor = Color(1.0f, 1.0f, 1.0f);
    c.useBackground = 1;
    c.fontSize = 10.0f;
    c.logFont.lfHeight = 10;
    c.logFont.lfWeight = 400;
    std::strcpy(c.logFont.lfFaceName, "Arial");
    return c;
}

// The record with the six tracks, each holding zero bits and no keys.
inline tempomark::SceneFilter Entry(const TimecodeConfig& c) {
    tempomark::SceneFilter f;
    f.classFirst = kTimecodeClassId.partA;
    f.classSecond = kTimecodeClassId.partB;
    f.config = tempomark::RecordBytes(c);
    for (const TimecodeTrack& t : kTimecodeTracks) {
        const bool color = t.kind == kColorTrack;
        f.tracks.push_back(tempomark::SceneTrack{t.name,
                                                 t.id.first,
                                                 t.id.second,
                                                 color ? "color" : "float",
                                                 std::vector<uint32_t>(color ? 3 : 1),
                                                 {}});
    }
    return f;
}
