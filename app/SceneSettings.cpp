/*
 * Applies typed settings to a scene or to one time-code filter, parsing each text and stopping
 * with a message at the first it cannot take. ApplyFilterSettings decodes the filter's record into
 * a copy, edits that, and stores it back at the end, while animated values go to the tracks and
 * placements to the host's fields as it goes. ApplySceneSettings changes the rate first, then the
 * frames, and checks them together. FollowSceneRate is for after a rate change, when filters that
 * counted at the old rate should move along.
 */
#include "app/SceneSettings.h"

#include "app/FramePattern.h"
#include "app/FrameTime.h"
#include "app/StampPlacement.h"
#include "app/TextParsers.h"
#include "app/TimecodeRecord.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace tempomark {

// Counts dropFrame as well, although ApplyFilterSettings refuses it, so that --drop-frame alone is
// not mistaken for no settings at all. A new option has to be added to this list too.
bool FilterSettings::Any() const {
    return start || mode || prefix || value || position || size || textColor || backColor || box ||
           font || weight || italic || fps || anchor || margin || dropFrame;
}

namespace {

// The first track with the id decides. A track the entry lacks counts as having no keys.
bool HasKeys(const SceneFilter& f, TrackId id) {
    for (const SceneTrack& t : f.tracks) {
        if (TrackId(t.idFirst, t.idSecond) == id) {
            return !t.keys.empty();
        }
    }
    return false;
}

// One part serves both edges, while "2%,3%" gives marginX 2% and marginY 3%. The limit of 50
// applies to percentages only. The placement is written after every part has parsed, so a bad text
// leaves the old margins.
bool ReadMargin(const std::string& text, StampPlacement& placement, std::string& error) {
    const std::vector<std::string> parts = Split(text, ',');
    FrameLength m[2];
    bool ok = parts.size() == 1 || parts.size() == 2;
    // Testing ok first keeps i within the two elements of m when the text has more than two parts.
    for (size_t i = 0; ok && i < parts.size(); ++i) {
        ok = ParseFrameLength(parts[i], m[i].amount, m[i].percent) &&
             (!m[i].percent || m[i].amount <= 50);
    }
    if (!ok) {
        error = "--margin takes pixels or percent of the frame's height (up to 50%), one for "
                "both edges or two (across,down): 40, 3% or 2%,3%; not \"" +
                text + "\"";
        return false;
    }
    placement.marginX = m[0];
    placement.marginY = parts.size() == 2 ? m[1] : m[0];
    return true;
}

} // namespace

// Settings take effect in the order of the code, not the order typed, and some later steps rely on
// earlier ones. A failure part way can leave tracks and placement changed while f.config still
// holds the old record.
bool ApplyFilterSettings(const FilterSettings& p, SceneFilter& f, int32_t currentTime,
                         std::string& error, std::vector<std::string>* notes) {
    auto rec = ReadRecord(f.config);
    if (!IsTimecodeFilter(f) || !rec) {
        error = "the filter is not a Tempomark time-code filter with a valid record";
        return false;
    }
    TimecodeConfig& c = *rec;
    // Parses the text in the track's own units before anything is stored, so a bad value leaves
    // that track alone. The record copy is passed along with the filter, and currentTime is where
    // a key would go.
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
    // The field is a template parameter because it serves record fields that need not share a
    // type. It is written only once the word has been understood.
    const auto onOff = [&](const char* option, const std::string& text, auto& field) {
        bool on;
        if (!ParseOnOff(text, on)) {
            error = std::string(option) + " takes on or off, not \"" + text + "\"";
            return false;
        }
        field = on;
        return true;
    };
    if (p.dropFrame) {
        error = "--drop-frame: the stamp counts non-drop time code only (29.97 counts as 30 "
                "frames a second, every frame numbered)";
        return false;
    }
    // Only the flag is set; the start fields in the record keep their old numbers. A typed time
    // code does the reverse, filling the four fields and clearing the flag so the plate no longer
    // decides.
    if (p.start && Trim(*p.start) == "from-plate") {
        f.startFromPlate = true;
    } else if (p.start) {
        LONG parts[4];
        if (!ParseTimecode(*p.start, parts, error)) {
            return false;
        }
        c.startHours = parts[0];
        c.startMinutes = parts[1];
        c.startSeconds = parts[2];
        c.startFrames = parts[3];
        f.startFromPlate = false;
    }
    if (p.fps) {
        RateChoice rate;
        if (!ReadFrameRate("--fps", *p.fps, rate, error)) {
            return false;
        }
        if (rate.nominal > 1000) {
            error = "--fps takes 1 to 1000 frames a second";
            return false;
        }
        // The record holds a whole number of frames a second, so 29.97 is stored as 30. The note
        // tells the user about that, if the caller passed a list for it.
        c.framesPerSecond = rate.nominal;
        if (notes != nullptr && !rate.note.empty()) {
            notes->push_back(rate.note);
        }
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
        // A prefix of 255 bytes passes and one of 256 does not. A zero byte inside the text is
        // refused as well, under the same message.
        if (p.prefix->size() > 255 || p.prefix->find('\0') != std::string::npos) {
            error = "the prefix has at most 255 characters";
            return false;
        }
        // Cleared first because memcpy writes neither a terminator nor padding: putting "A" over
        // "Shot" would otherwise leave "Ahot".
        std::memset(c.prefix, 0, sizeof c.prefix);
        std::memcpy(c.prefix, p.prefix->data(), p.prefix->size());
    }
    if (p.value) {
        float v;
        // The text is read twice: finite rejects NaN and infinity, then animated turns the same
        // text into the track's bits.
        if (!finite("--value", *p.value, v) || !animated(kTrackValue, *p.value)) {
            return false;
        }
    }
    if (p.anchor && p.position) {
        error = "give --anchor or --position, not both: an anchor places the stamp by itself";
        return false;
    }
    if (p.anchor) {
        const auto anchor = AnchorNamed(Trim(*p.anchor));
        if (!anchor) {
            error = "--anchor takes one of " + AnchorNames() + ", not \"" + *p.anchor + "\"";
            return false;
        }
        // An anchor is resolved into X and Y positions before a render, which leaves no room for
        // keys on those tracks. A track that has only a constant value is accepted.
        for (TrackId id : {kTrackX, kTrackY}) {
            if (HasKeys(f, id)) {
                error = "--anchor " + *anchor + " holds the stamp still, and the " +
                        FindTimecodeTrack(id).name +
                        " track has keys: remove them first (scene key --remove)";
                return false;
            }
        }
        // The default margin is for a filter that had no anchor until now, so moving from one
        // anchor to another keeps the margins already set. At 3%, a frame 1080 high gets 32.4,
        // rounded to 32 pixels.
        if (f.placement.anchor.empty() && !p.margin) {
            f.placement.marginX = f.placement.marginY = FrameLength{kDefaultMarginPercent, true};
        }
        f.placement.anchor = *anchor;
    }
    // Handled after --anchor so that both can be given in one command, the margin then measuring
    // from the new anchor.
    if (p.margin) {
        if (f.placement.anchor.empty()) {
            error = "--margin needs an anchor (--anchor bottom-left, ...) to measure from";
            return false;
        }
        if (!ReadMargin(*p.margin, f.placement, error)) {
            return false;
        }
    }
    // Clearing the anchor hands the stamp back to the X and Y tracks. The margins stay stored but
    // have no effect without an anchor, and the next --anchor replaces them with the default
    // unless --margin comes with it.
    if (p.position) {
        f.placement.anchor.clear();
        const size_t comma = p.position->find(',');
        if (comma == std::string::npos) {
            error = "--position takes X,Y in pixels, such as 100,50";
            return false;
        }
        // Splits at the first comma: "100,50" sends "100" to X and "50" to Y. X is stored before Y
        // is parsed.
        if (!animated(kTrackX, p.position->substr(0, comma)) ||
            !animated(kTrackY, p.position->substr(comma + 1))) {
            return false;
        }
    }
    // Trimmed before the test so that a space after the percent sign does not send the text to the
    // pixel branch.
    if (p.size && Trim(*p.size).ends_with('%')) {
        FrameLength size;
        // Written as !(amount > 0) so that a NaN is refused along with zero and negative sizes.
        if (!ParseFrameLength(*p.size, size.amount, size.percent) || !(size.amount > 0)) {
            error = "--size takes pixels, or percent of the frame's height above 0%, not \"" +
                    *p.size + "\"";
            return false;
        }
        if (HasKeys(f, kTrackSize)) {
            error = "--size " + Trim(*p.size) +
                    " is worked out for each frame size, and the Size track has keys: remove them "
                    "first (scene key --remove)";
            return false;
        }
        // Kept as a percentage for the host to resolve per frame size: 5% is 54 pixels on a frame
        // 1080 high. The record's lfHeight is left as it was.
        f.placement.sizePercent = size.amount;
    } else if (p.size) {
        float v;
        if (!finite("--size", *p.size, v) || !animated(kTrackSize, *p.size)) {
            return false;
        }
        // 2147483648 is 2^31, the first value a 32-bit signed integer cannot hold, and converting
        // an out-of-range float to an integer is undefined. The cast below cuts off the fraction,
        // so 40.7 gives an lfHeight of 40.
        if (!(std::fabs(v) < 2147483648.0f)) {
            error = "--size is out of range";
            return false;
        }
        c.logFont.lfHeight = LONG(v);
        // A percentage left in place would still count as a host placement and override the pixel
        // size just given.
        f.placement.sizePercent.reset();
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
        // LF_FACESIZE is 32 and includes the terminating zero, hence at most 31 characters. The
        // memset below supplies that zero and removes the tail of a longer old name.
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
    // The edited copy goes back into the filter's block here; every early return above skips this.
    f.config = RecordBytes(c);
    return true;
}

bool ApplySceneSettings(const SceneSettings& s, Scene& scene, std::string& error,
                        std::vector<std::string>* notes) {
    if (s.rate) {
        RateChoice rate;
        if (!ReadFrameRate("--rate", *s.rate, rate, error)) {
            return false;
        }
        if (!IsFrameRate(rate.nominal)) {
            error = FrameRateRule("--rate");
            return false;
        }
        // A rate of 24000/1001 is stored as frameRate 24 with the exact pair 24000 and 1001. A
        // plain 25 stores 0 and 1, which also clears an exact rate set earlier.
        scene.frameRate = rate.nominal;
        scene.exactRateNum = rate.den == 1 ? 0 : rate.num;
        scene.exactRateDen = rate.den;
        if (notes != nullptr && !rate.note.empty()) {
            notes->push_back(rate.note + "; a movie runs at " + std::to_string(rate.num) + "/" +
                             std::to_string(rate.den));
        }
    }
    if (s.frames) {
        long long a, b;
        // Both ends belong to the range, so 1001-1001 is a valid range of one frame.
        if (!ParseRange(*s.frames, -kFrameNumberLimit, kFrameNumberLimit, a, b) || b < a) {
            error = "--frames takes a range FIRST-LAST, such as 1001-1100";
            return false;
        }
        scene.firstFrame = int(a);
        scene.lastFrame = int(b);
        // With no current frame given, the old one is pulled into the new range: frame 0 becomes
        // 1001 for 1001-1100. A frame given with --frames is taken as typed instead.
        if (!s.current) {
            scene.currentFrame = std::clamp(scene.currentFrame, scene.firstFrame, scene.lastFrame);
        }
    }
    if (s.current) {
        scene.currentFrame = *s.current;
    }
    // Runs even when only the rate changed, because the same frame falls on a different tick at
    // another rate. On success this leaves error empty.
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
    // Both patterns are parsed even if this call changed neither. An empty one is skipped, since
    // an empty input stands for synthetic frames.
    for (const std::string* p : {&scene.input, &scene.output}) {
        if (!p->empty() && !FramePattern::Parse(*p, error)) {
            return false;
        }
    }
    return true;
}

// Call it after scene.frameRate has its new value, passing the previous one. Going from 24 to 30,
// a filter counting at 24 moves to 30 and one counting at 25 stays. A filter set to 24 on purpose
// looks the same as one that followed the scene, so it moves too. Entries without a valid
// time-code record are passed over.
void FollowSceneRate(Scene& scene, int oldRate) {
    for (SceneFilter& f : scene.filters) {
        auto c = IsTimecodeFilter(f) ? ReadRecord(f.config) : std::nullopt;
        if (c && c->framesPerSecond == oldRate) {
            c->framesPerSecond = scene.frameRate;
            f.config = RecordBytes(*c);
        }
    }
}

} // namespace tempomark
