/*
 * Converts between frame counts and time-code digits for the stamp a scene puts on its frames. One
 * path reads the first time-code filter's record to tell what a given job frame will show. The
 * other writes a plate's start and rate into the records of the filters that ask for it. Both
 * unpack a filter's config with ReadRecord, which yields a copy, so a change reaches the scene
 * only once RecordBytes is stored back.
 */
#include "app/MovieTimecode.h"

#include "app/TimecodeRecord.h"
#include "render/StampText.h"

#include <cstdio>

namespace tempomark {

// Hours do not wrap at 24. At rate 24, 86425 frames give 01:00:01:01: one hour is 86400, and the
// 25 left are a second and a frame.
std::string TimecodeText(unsigned long long frames, unsigned rate) {
    if (rate == 0) {
        return "00:00:00:00";
    }
    const unsigned long long hour = 3600ull * rate, minute = 60ull * rate;
    char text[64];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu:%02llu", frames / hour,
                  frames % hour / minute, frames % minute / rate, frames % rate);
    return text;
}

std::optional<StampedTimecode> StampedAt(const Scene& scene, int jobFrameIndex) {
    for (const SceneFilter& f : scene.filters) {
        const auto c = ReadRecord(f.config);
        if (!IsTimecodeFilter(f) || !c || c->showValue == 1) {
            continue;
        }
        // The filter's own rule, from its header.
        StampTextBuffer text;
        FormatTimecodeText(text, SplitFrameNumber(TimecodeFrameNumber(*c, LONG(jobFrameIndex)),
                                                  DWORD(c->framesPerSecond)));
        return StampedTimecode{text, int(c->framesPerSecond)};
    }
    return std::nullopt;
}

bool StartFromPlate(Scene& scene, const PlateTimecode& plate, long long plateFrame,
                    std::string& error) {
    if (plate.dropFrame) {
        error = "--start from-plate: the plate's time code " + plate.text +
                " is drop-frame, and the stamp counts non-drop";
        return false;
    }
    if (plate.rate < 1 || plate.rate > 1000) {
        error = "--start from-plate: the plate's time code counts at " +
                std::to_string(plate.rate) + " frames a second";
        return false;
    }
    const long long start = plate.firstFrame + plateFrame;
    // Checked before the divisions below, which would turn a negative start into negative fields.
    if (start < 0) {
        error = "--start from-plate: the job starts before the plate's first frame";
        return false;
    }
    const long long rate = plate.rate;
    bool any = false;
    for (SceneFilter& f : scene.filters) {
        auto c = ReadRecord(f.config);
        if (!IsTimecodeFilter(f) || !c || !f.startFromPlate) {
            continue;
        }
        // The inverse of TimecodeFrames: at rate 25, start 90030 is 3601 seconds and 5 frames, so
        // 1, 0, 1 and 5.
        c->startHours = LONG(start / (3600 * rate));
        c->startMinutes = LONG(start / (60 * rate) % 60);
        c->startSeconds = LONG(start / rate % 60);
        c->startFrames = LONG(start % rate);
        c->framesPerSecond = LONG(rate);
        f.config = RecordBytes(*c);
        any = true;
    }
    if (!any) {
        error = "--start from-plate: the scene has no time-code filter that starts from the plate";
        return false;
    }
    return true;
}

} // namespace tempomark
