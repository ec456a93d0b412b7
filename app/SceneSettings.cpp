#include "app/SceneSettings.h"

#include "app/FramePattern.h"
#include "app/FrameTime.h"
#include "app/TextParsers.h"
#include "app/TimecodeRecord.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace tempomark {

bool FilterSettings::Any() const {
    return start || mode || prefix || value || position || size || textColor || backColor || box ||
           font || weight || italic || fps;
}

bool ApplyFilterSettings(const FilterSettings& p, SceneFilter& f, int32_t currentTime,
                         std::string& error) {
    auto rec = ReadRecord(f.config);
    if (!IsTimecodeFilter(f) || !rec) {
        error = "the filter is not a Tempomark time-code filter with a valid record";
        return false;
    }
    TimecodeConfig& c = *rec;
    const auto animated = [&](TrackId id, const std::string& text) {
        const TimecodeTrack& track = FindTimecodeTrack(id);
        std::vector<uint32_t> bits;
        if (!ParseTrackValue(UnitsOf(track), track.name, text, bits, error)) {
            return false;
        }
        SetAnimated(f, c, track, bits, currentTime);
        return true;
    };
    // The size and the value are numbers a frame can show: no NaN, no infinity.
    const auto finite = [&](const char* option, const std::string& text, float& v) {
        if (!ParseNumber(text, v) || !std::isfinite(v)) {
            error = std::string(option) + " takes a number, not \"" + text + "\"";
            return false;
        }
        return true;
    };
    const auto onOff = [&](const char* option, const std::string& text, auto& field) {
        bool on;
        if (!ParseOnOff(text, on)) {
            error = std::string(option) + " takes on or off, not \"" + text + "\"";
            return false;
        }
        field = on;
        return true;
    };
    if (p.start) {
        LONG parts[4];
        if (!ParseTimecode(*p.start, parts, error)) {
            return false;
        }
        c.startHours = parts[0];
        c.startMinutes = parts[1];
        c.startSeconds = parts[2];
        c.startFrames = parts[3];
    }
    if (p.fps) {
        if (*p.fps < 1 || *p.fps > 1000) {
            error = "--fps takes 1 to 1000 frames a second";
            return false;
        }
        c.framesPerSecond = *p.fps;
    }
    if (p.mode) {
        if (*p.mode == "timecode") {
            c.showValue = 0;
        } else if (*p.mode == "value") {
            c.showValue = 1;
        } else {
            error = "--mode takes timecode or value, not \"" + *p.mode + "\"";
            return false;
        }
    }
    if (p.prefix) {
        if (p.prefix->size() > 255 || p.prefix->find('\0') != std::string::npos) {
            error = "the prefix has at most 255 characters";
            return false;
        }
        std::memset(c.prefix, 0, sizeof c.prefix);
        std::memcpy(c.prefix, p.prefix->data(), p.prefix->size());
    }
    if (p.value) {
        float v;
        if (!finite("--value", *p.value, v) || !animated(kTrackValue, *p.value)) {
            return false;
        }
    }
    if (p.position) {
        const size_t comma = p.position->find(',');
        if (comma == std::string::npos) {
            error = "--position takes X,Y in pixels, such as 100,50";
            return false;
        }
        if (!animated(kTrackX, p.position->substr(0, comma)) ||
            !animated(kTrackY, p.position->substr(comma + 1))) {
            return false;
        }
    }
    if (p.size) {
        float v;
        if (!finite("--size", *p.size, v) || !animated(kTrackSize, *p.size)) {
            return false;
        }
        if (!(std::fabs(v) < 2147483648.0f)) {
            error = "--size is out of range";
            return false;
        }
        c.logFont.lfHeight = LONG(v);
    }
    if (p.textColor && !animated(kTrackTextColor, *p.textColor)) {
        return false;
    }
    if (p.backColor && !animated(kTrackBackColor, *p.backColor)) {
        return false;
    }
    if (p.box && !onOff("--box", *p.box, c.useBackground)) {
        return false;
    }
    if (p.font) {
        if (p.font->empty() || p.font->size() >= LF_FACESIZE) {
            error = "the font face has 1 to 31 characters";
            return false;
        }
        std::memset(c.logFont.lfFaceName, 0, sizeof c.logFont.lfFaceName);
        std::memcpy(c.logFont.lfFaceName, p.font->data(), p.font->size());
    }
    if (p.weight && !ParseWeight(*p.weight, c.logFont.lfWeight)) {
        error = "--weight takes 1-1000 or a name such as bold, not \"" + *p.weight + "\"";
        return false;
    }
    if (p.italic && !onOff("--italic", *p.italic, c.logFont.lfItalic)) {
        return false;
    }
    f.config = RecordBytes(c);
    return true;
}

bool ApplySceneSettings(const SceneSettings& s, Scene& scene, std::string& error) {
    if (s.rate) {
        if (!IsFrameRate(*s.rate)) {
            error = FrameRateRule("--rate");
            return false;
        }
        scene.frameRate = *s.rate;
    }
    if (s.frames) {
        long long a, b;
        if (!ParseRange(*s.frames, -kFrameNumberLimit, kFrameNumberLimit, a, b) || b < a) {
            error = "--frames takes a range FIRST-LAST, such as 1001-1100";
            return false;
        }
        scene.firstFrame = int(a);
        scene.lastFrame = int(b);
        if (!s.current) {
            scene.currentFrame = std::clamp(scene.currentFrame, scene.firstFrame, scene.lastFrame);
        }
    }
    if (s.current) {
        scene.currentFrame = *s.current;
    }
    error =
        CheckFramesFit(scene.frameRate, {scene.firstFrame, scene.lastFrame, scene.currentFrame});
    if (!error.empty()) {
        return false;
    }
    if (s.input) {
        scene.input = *s.input;
    }
    if (s.output) {
        scene.output = *s.output;
    }
    if (s.frameSize) {
        long long w, h;
        if (!ParseIntegerPair(*s.frameSize, 'x', 1, 65535, w, h)) {
            error = "--frame-size takes WIDTHxHEIGHT, such as 1920x1080";
            return false;
        }
        scene.width = int(w);
        scene.height = int(h);
    }
    for (const std::string* p : {&scene.input, &scene.output}) {
        if (!p->empty() && !FramePattern::Parse(*p, error)) {
            return false;
        }
    }
    return true;
}

} // namespace tempomark
