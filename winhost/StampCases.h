// The stamp cases that both builds of the plug-in render for the frame
// comparison. A case names everything its frame depends on: the record's
// settings, the tracks' values and keys, the frame, the job and the code page.
#pragma once

#include <windows.h>

#include "host/Bitmap.h"
#include "host/Color.h"
#include "host/TrackId.h"

#include <tempohost/Control.h>

#include <cstdint>
#include <string>
#include <vector>

namespace stamphost {

// One key on a track, as the bytes the track stores: one word for a float
// track (for "X" and "Y" the position's integer bits), three for a colour.
struct CaseKey {
    TrackId track;
    int frame = 0;
    uint32_t bits[3] = {0, 0, 0};
    KeyInterpolation kind = KeyInterpolation::Linear;
};

CaseKey PositionKey(TrackId track, int frame, LONG pixels);
CaseKey FloatKey(TrackId track, int frame, float value);
CaseKey ColorKey(TrackId track, int frame, PackedRGB color);

struct StampCase {
    std::string name;
    // The font as the setup dialog's font choice leaves it in the record; its
    // height comes from the Size track on every frame.
    const char* face = "Arial";
    LONG weight = FW_NORMAL;
    BYTE italic = 0;
    BYTE charSet = ANSI_CHARSET;
    float size = 24.0f;
    // The ANSI code page the host runs in.
    UINT codePage = 1252;
    bool valueMode = false;
    const char* prefix = "";
    float value = 0.0f;
    LONG startHours = 0, startMinutes = 0, startSeconds = 0, startFrames = 0;
    LONG framesPerSecond = 25;
    LONG x = 4, y = 4;
    bool box = false;
    PackedRGB textColor = 0x30C0FF;
    PackedRGB backColor = 0x402010;
    WORD width = 200, height = 56;
    PixelType pixels = PixelType::UInt16;
    int channels = 4;
    // The job: the scene's frame rate, its first and last frames, and the
    // frame being rendered (the host's time is set to it).
    int sceneRate = 30;
    int firstFrame = 0, lastFrame = 100, frame = 0;
    std::vector<CaseKey> keys;
    // Set for a case whose box Wine draws where Wine disagrees with itself:
    // why our frame differs from it. Such a case is reported, not failed, as
    // long as its twin without the box (its name and kTextOnlySuffix), which
    // the table holds too, agrees.
    const char* wineDisagrees = nullptr;
};

inline constexpr const char* kTextOnlySuffix = "_text";

const std::vector<StampCase>& StampCases();

} // namespace stamphost
