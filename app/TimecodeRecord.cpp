/*
 * Turns a time-code filter's raw configuration block into a typed record and back, converts its
 * track values between typed text and 32-bit words, and prints scenes and edits in words. An edit
 * typically runs from ReadRecord through ParseTrackValue to SetAnimated, which updates the record
 * copy and the scene's track together. Track values travel as vectors of bit patterns, one word
 * for a number or pixel count and three for a colour, so exact floats survive. DescribeChanges
 * works by comparing the text of two DescribeScene calls, which makes that function's indentation
 * and colons a format that both depend on.
 */
#include "app/TimecodeRecord.h"

#include "app/FrameTime.h"
#include "app/TextParsers.h"
#include "render/ColorEncoding.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <tuple>

namespace tempomark {

namespace {

// "Text Color" is typed "text-color".
std::string Alias(const char* name) {
    std::string alias;
    for (const char* p = name; *p != '\0'; ++p) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold.
        alias += *p == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(*p)));
    }
    return alias;
}

// Returns the first track with this id, or null when the filter has none yet. The pointer goes
// into f.tracks, so adding or removing tracks can invalidate it.
SceneTrack* SceneTrackOf(SceneFilter& f, TrackId id) {
    for (SceneTrack& t : f.tracks) {
        if (TrackId(t.idFirst, t.idSecond) == id) {
            return &t;
        }
    }
    return nullptr;
}

// Nine significant digits are enough to read any finite float back exactly, so 0.1 shows as
// 0.100000001. Infinities and NaNs also show their bits, because different NaN patterns would
// otherwise all read "nan".
std::string Number(float f) {
    char buf[64];
    if (!std::isfinite(f)) {
        std::snprintf(buf, sizeof buf, "%s (bits 0x%08X)",
                      std::isnan(f) ? "nan"
                      : f > 0       ? "inf"
                                    : "-inf",
                      std::bit_cast<uint32_t>(f));
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.9g", double(f));
    return buf;
}

// The bytes a rendered frame stamps for the colour, and the floats behind them.
std::string ColorWords(const Color& c) {
    // Red sits in the low byte, so the packed value 0x00C08040 prints as #4080C0. The floats
    // follow because different floats can reduce to the same three bytes.
    const PackedRGB shown = ColorToPacked(c);
    char buf[128];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X (%s, %s, %s)", shown & 0xFF, (shown >> 8) & 0xFF,
                  (shown >> 16) & 0xFF, Number(c.r).c_str(), Number(c.g).c_str(),
                  Number(c.b).c_str());
    return buf;
}

// Needs at least three words, in the order red, green, blue; the count is not checked here, so
// callers must know they hold a colour.
Color ColorOfBits(const std::vector<uint32_t>& bits) {
    return Color(std::bit_cast<float>(bits[0]), std::bit_cast<float>(bits[1]),
                 std::bit_cast<float>(bits[2]));
}

} // namespace

std::optional<TimecodeConfig> ReadRecord(const std::vector<uint8_t>& block) {
    // The size test has to come first: it guarantees that the copy below reads exactly one whole
    // record. The signature is then checked on the copy, not through a cast pointer into the byte
    // vector.
    if (block.size() != sizeof(TimecodeConfig)) {
        return std::nullopt;
    }
    TimecodeConfig c;
    std::memcpy(&c, block.data(), sizeof c);
    if (c.signature != kTimecodeSignature) {
        return std::nullopt;
    }
    return c;
}

std::vector<uint8_t> RecordBytes(const TimecodeConfig& c) {
    std::vector<uint8_t> b(sizeof c);
    std::memcpy(b.data(), &c, sizeof c);
    return b;
}

// Stops at the first zero byte or after 255 characters, so a field without a terminator still
// gives a bounded string.
std::string PrefixText(const TimecodeConfig& c) {
    return std::string(c.prefix, strnlen(c.prefix, 255));
}

std::string FaceText(const TimecodeConfig& c) {
    // LF_FACESIZE is 32, so at most 31 characters are taken, the longest face name that leaves
    // room for a terminator.
    return std::string(c.logFont.lfFaceName, strnlen(c.logFont.lfFaceName, LF_FACESIZE - 1));
}

// Matching is exact in both spellings: "Text Color" and "text-color" are found, "Text color" is
// neither and gives null. The pointer refers to the static table, so nobody frees it.
const TimecodeTrack* FindTimecodeTrack(const std::string& nameOrAlias) {
    for (const TimecodeTrack& t : kTimecodeTracks) {
        if (nameOrAlias == t.name || nameOrAlias == Alias(t.name)) {
            return &t;
        }
    }
    return nullptr;
}

const TimecodeTrack& FindTimecodeTrack(TrackId id) {
    for (const TimecodeTrack& t : kTimecodeTracks) {
        if (t.id == id) {
            return t;
        }
    }
    return kTimecodeTracks[0]; // not reached: callers name one of the six
}

// The integer flag is tested before the kind, so a track that stores an integer's bits is read as
// pixels whatever its kind says.
TrackUnits UnitsOf(const TimecodeTrack& track) {
    return track.integerBits           ? TrackUnits::Pixels
           : track.kind == kColorTrack ? TrackUnits::Colour
                                       : TrackUnits::Number;
}

// The filter's own table wins where it knows the track, since the kind stored in the scene can
// only tell colours from numbers and would show a pixel track's integer bits as a float.
TrackUnits UnitsOf(const SceneFilter& f, const SceneTrack& t) {
    if (const TimecodeTrack* track = TimecodeTrackOf(f, t)) {
        return UnitsOf(*track);
    }
    return t.kind == "color" ? TrackUnits::Colour : TrackUnits::Number;
}

// Use bits only when this returns true. The vector is cleared at the start and filled piece by
// piece, so a list that fails at its second word leaves the first one behind.
bool ParseTrackValue(TrackUnits units, const std::string& trackName, const std::string& text,
                     std::vector<uint32_t>& bits, std::string& error) {
    const bool color = units == TrackUnits::Colour;
    bits.clear();
    // The raw form is handled before the units, so it works for every kind of track and can carry
    // patterns that number text cannot name, such as one particular NaN. For a pixel track,
    // bits:0xFFFFFFFF means -1.
    if (text.rfind("bits:", 0) == 0) {
        for (const std::string& p : Split(text.substr(5), ',')) {
            uint32_t w;
            if (!ParseHexWord(p, w)) {
                error = "\"" + p + "\" is not a 32-bit word written as hex, such as 0x7FC00001";
                return false;
            }
            bits.push_back(w);
        }
        // The word count is what later tells a colour from a single value, so a wrong count must
        // not get through.
        if (bits.size() != (color ? 3u : 1u)) {
            error = "the track \"" + trackName + "\" takes " +
                    (color ? "three words (red, green, blue)" : "one word");
            return false;
        }
        return true;
    }
    switch (units) {
    case TrackUnits::Colour: {
        PackedRGB packed;
        if (!ParseColor(text, packed, error)) {
            return false;
        }
        // The swatch's form: each channel reduces back to its byte when rendered.
        const Color c = PackedToColor(packed);
        bits = {std::bit_cast<uint32_t>(c.r), std::bit_cast<uint32_t>(c.g),
                std::bit_cast<uint32_t>(c.b)};
        return true;
    }
    case TrackUnits::Pixels: {
        long long v;
        // The limits are those of int32_t, which makes the narrowing below lossless. For example,
        // "-5" is stored as 0xFFFFFFFB.
        if (!ParseInteger(text, INT32_MIN, INT32_MAX, v)) {
            error = "\"" + text + "\" is not a whole number of pixels";
            return false;
        }
        // The integer's four bytes are what the track holds.
        bits.push_back(uint32_t(int32_t(v)));
        return true;
    }
    case TrackUnits::Number:
        break;
    }
    float f;
    if (!ParseNumber(text, f)) {
        error = "\"" + text + "\" is not a number";
        return false;
    }
    // The float's pattern is stored, not its rounded value: "1.5" becomes 0x3FC00000.
    bits.push_back(std::bit_cast<uint32_t>(f));
    return true;
}

std::string ShowTrackValue(TrackUnits units, const std::vector<uint32_t>& bits) {
    // The number of words decides first: three are shown as a colour whatever the units say. Units
    // matter only for a single word, where 0xFFFFFFF6 is "-10 px" as pixels but a NaN as a number.
    if (bits.size() == 3) {
        return ColorWords(ColorOfBits(bits));
    }
    if (bits.size() != 1) {
        return "?";
    }
    if (units == TrackUnits::Pixels) {
        return std::to_string(int32_t(bits[0])) + " px";
    }
    return Number(std::bit_cast<float>(bits[0]));
}

// Expects three words for a colour track and one for any other. It writes to the record copy c and
// to the track, but not to f.config, so the caller has to store RecordBytes(c) there for the
// record's change to be kept.
void SetAnimated(SceneFilter& f, TimecodeConfig& c, const TimecodeTrack& track,
                 const std::vector<uint32_t>& bits, int32_t currentTime) {
    unsigned char* field = reinterpret_cast<unsigned char*>(&c) + track.recordOffset;
    if (track.kind == kColorTrack) {
        // The record keeps the host colour of the bytes a frame will show, the
        // form from which the filter seeds a new track without a step.
        const Color shown(ColorToPacked(ColorOfBits(bits)));
        std::memcpy(field, &shown, sizeof shown);
    } else {
        std::memcpy(field, bits.data(), sizeof(uint32_t));
    }
    SceneTrack* t = SceneTrackOf(f, track.id);
    if (t == nullptr) {
        return; // the filter makes the track from the record when it first needs it
    }
    if (t->keys.empty()) {
        t->valueBits = bits;
        return;
    }
    // The binary search relies on keys sorted by time, and inserting at the found place keeps them
    // so. With keys at 0, 100 and 200, time 100 replaces the second key's value and keeps its
    // interpolation, while time 150 inserts a linear key before 200. Past the last key the search
    // gives end(), which is why that is tested before the key is read.
    const auto at = std::lower_bound(t->keys.begin(), t->keys.end(), currentTime,
                                     [](const SceneKey& k, int32_t time) { return k.time < time; });
    if (at != t->keys.end() && at->time == currentTime) {
        at->bits = bits;
    } else {
        t->keys.insert(at, SceneKey{currentTime, bits, "linear"});
    }
}

namespace {

// Beside a record field that a track overrides: what the track holds instead.
std::string TrackMark(const SceneFilter& f, const TimecodeConfig& c, TrackId id) {
    const TimecodeTrack& track = FindTimecodeTrack(id);
    const SceneTrack* t = nullptr;
    for (const SceneTrack& candidate : f.tracks) {
        if (TrackId(candidate.idFirst, candidate.idSecond) == id) {
            t = &candidate;
        }
    }
    if (t == nullptr) {
        return "";
    }
    const std::string name = "track \"" + std::string(track.name) + "\"";
    // With keys the value changes over time, so the track is reported even if some key equals the
    // record.
    if (!t->keys.empty()) {
        return "  [" + name + " rules: " + std::to_string(t->keys.size()) +
               (t->keys.size() == 1 ? " key]" : " keys]");
    }
    const unsigned char* field = reinterpret_cast<const unsigned char*>(&c) + track.recordOffset;
    const size_t bytes = 4 * t->valueBits.size();
    if (track.kind == kColorTrack) {
        // The record keeps the colour a frame shows; the track may hold any floats reducing to it.
        const Color shown(ColorToPacked(ColorOfBits(t->valueBits)));
        if (std::memcmp(field, &shown, sizeof shown) == 0) {
            return "";
        }
    } else if (std::memcmp(field, t->valueBits.data(), bytes) == 0) {
        return "";
    }
    return "  [" + name + " rules: " + ShowTrackValue(UnitsOf(track), t->valueBits) + "]";
}

std::string AnchorWords(const StampPlacement& p) {
    return p.anchor + ", " +
           (p.marginX == p.marginY
                ? "margin " + p.marginX.Text()
                : "margins " + p.marginX.Text() + " across, " + p.marginY.Text() + " down") +
           " (resolved for each frame size when rendering)";
}

} // namespace

// Section lines start at the margin, fields and tracks with two spaces, keys with four, and the
// first colon ends a section's or track's name. DescribeChanges parses exactly this, so a change
// of layout here must be matched there.
std::string DescribeScene(const Scene& s) {
    std::ostringstream o;
    o << "Scene: " << s.frameRate << " frames a second (" << TicksPerFrame(s.frameRate)
      << " ticks a frame";
    if (s.exactRateNum > 0) {
        o << "; movies run at " << s.exactRateNum << "/" << s.exactRateDen;
    }
    o << "), frames " << s.firstFrame << " to " << s.lastFrame << ", current frame "
      << s.currentFrame << "\n";
    o << "  input:  "
      << (s.input.empty()
              ? "synthetic frames of " + std::to_string(s.width) + "x" + std::to_string(s.height)
              : Printable(s.input))
      << "\n";
    o << "  output: " << (s.output.empty() ? "(none set)" : Printable(s.output)) << "\n";
    for (size_t i = 0; i < s.filters.size(); ++i) {
        const SceneFilter& f = s.filters[i];
        o << "Filter " << i + 1 << ": class " << HexWord(f.classFirst) << " "
          << HexWord(f.classSecond);
        // Keeps three cases apart: another filter, a time-code filter whose block cannot be read,
        // and a readable record. Only the last prints fields, but the tracks are listed for all
        // three.
        const auto rec = IsTimecodeFilter(f) ? ReadRecord(f.config) : std::nullopt;
        if (!IsTimecodeFilter(f)) {
            o << " (not a Tempomark filter; its " << f.config.size()
              << "-byte configuration is kept as it is)\n";
        } else if (!rec) {
            o << " (Tempomark; its configuration block of " << f.config.size()
              << " bytes is not a time-code record)\n";
        } else {
            const TimecodeConfig& c = *rec;
            o << " (Tempomark time code)\n";
            o << "  mode:        " << (c.showValue == 1 ? "value (prefix and number)" : "time code")
              << "\n";
            // Four ints of at most 11 characters, three colons and the terminator need 48 bytes,
            // so even absurd values from a loaded block fit.
            char tc[96];
            std::snprintf(tc, sizeof tc, "%02d:%02d:%02d:%02d", int(c.startHours),
                          int(c.startMinutes), int(c.startSeconds), int(c.startFrames));
            o << "  start:       "
              << (f.startFromPlate ? "the plate's own time code and rate, read when rendering"
                                   : std::string(tc) + " at " + std::to_string(c.framesPerSecond) +
                                         " frames a second")
              << "\n";
            o << "  prefix:      \"" << Printable(PrefixText(c)) << "\""
              << (strnlen(c.prefix, sizeof c.prefix) == sizeof c.prefix
                      ? " (the block has no terminator; shown up to 255 characters)"
                      : "")
              << "\n";
            o << "  value:       " << Number(c.value) << TrackMark(f, c, kTrackValue) << "\n";
            // An anchored stamp shows its anchor in place of the record's X and Y, and the marks
            // for those two tracks are left out with them. A percent size below replaces the pixel
            // size in the same way.
            if (!f.placement.anchor.empty()) {
                o << "  position:    " << AnchorWords(f.placement) << "\n";
            } else {
                o << "  position:    " << c.posX << ", " << c.posY << " px"
                  << TrackMark(f, c, kTrackX) << TrackMark(f, c, kTrackY) << "\n";
            }
            if (f.placement.sizePercent) {
                o << "  size:        " << FrameLength{*f.placement.sizePercent, true}.Text()
                  << " of the frame's height (resolved for each frame size when rendering)\n";
            } else {
                o << "  size:        " << Number(c.fontSize) << TrackMark(f, c, kTrackSize) << "\n";
            }
            o << "  text colour: " << ColorWords(c.textColor) << TrackMark(f, c, kTrackTextColor)
              << "\n";
            o << "  back colour: " << ColorWords(c.backColor) << TrackMark(f, c, kTrackBackColor)
              << "\n";
            o << "  background:  " << (c.useBackground ? "box drawn" : "no box") << "\n";
            o << "  font:        \"" << Printable(FaceText(c)) << "\", weight "
              << c.logFont.lfWeight << (c.logFont.lfItalic ? ", italic" : "") << "\n";
        }
        for (const SceneTrack& t : f.tracks) {
            const TrackUnits units = UnitsOf(f, t);
            o << "  track \"" << Printable(t.name) << "\" (" << t.idFirst << ", " << t.idSecond
              << "), " << t.kind << ": ";
            if (t.keys.empty()) {
                o << ShowTrackValue(units, t.valueBits) << ", no keys\n";
                continue;
            }
            o << t.keys.size() << (t.keys.size() == 1 ? " key\n" : " keys\n");
            for (const SceneKey& k : t.keys) {
                o << "    " << FrameWords(k.time, s.frameRate) << ": "
                  << ShowTrackValue(units, k.bits) << ", " << k.interpolation << "\n";
            }
        }
    }
    if (s.filters.empty()) {
        o << "No filters: frames pass through unchanged.\n";
    }
    return o.str();
}

std::string DescribeChanges(const Scene& before, const Scene& after) {
    // Each line of the plain words keyed by the section and track it stands
    // under, so a line that reads alike under another filter is not taken
    // for it.
    struct Line {
        std::string section, track, text;
        bool operator<(const Line& o) const {
            return std::tie(section, track, text) < std::tie(o.section, o.track, o.text);
        }
    };
    // Walks the text line by line, remembering the current section and track. A key line, with
    // four spaces, leaves the track alone and so belongs to the last track line; a two-space field
    // line ends it.
    const auto lines = [](const Scene& s) {
        std::vector<Line> out;
        std::istringstream in(DescribeScene(s));
        std::string section, track;
        for (std::string text; std::getline(in, text);) {
            if (text.rfind("  ", 0) != 0) {
                section = text.substr(0, text.find(':'));
                track.clear();
            } else if (text.rfind("  track ", 0) == 0) {
                track = text.substr(0, text.find(':'));
            } else if (text.rfind("    ", 0) != 0) {
                track.clear();
            }
            out.push_back({section, track, text});
        }
        return out;
    };
    const std::vector<Line> was = lines(before), is = lines(after);
    // The sets answer whether a line exists on the other side; the vectors keep the order for
    // printing.
    const std::set<Line> wasSet(was.begin(), was.end()), isSet(is.begin(), is.end());
    std::vector<std::string> sections;
    // The new scene goes first, so sections appear in its order and those that exist only in the
    // old scene, such as a removed last filter, come at the end.
    for (const std::vector<Line>* list : {&is, &was}) {
        for (const Line& l : *list) {
            if (std::find(sections.begin(), sections.end(), l.section) == sections.end()) {
                sections.push_back(l.section);
            }
        }
    }
    std::ostringstream o;
    for (const std::string& section : sections) {
        bool headed = false;
        std::string shownTrack;
        const auto show = [&](const Line& l, const char* mark) {
            const bool header = l.text.rfind("  ", 0) != 0;
            // A changed section line names its section itself and needs no heading. Otherwise the
            // heading is printed once, before the first changed line.
            if (!headed && !header) {
                o << section << ":\n";
            }
            headed = true;
            // A changed key gets its track's name above it, once for a run of keys. A changed
            // track line already starts with that name.
            if (!l.track.empty() && l.track != shownTrack && l.text.rfind(l.track, 0) != 0) {
                o << l.track << ":\n";
            }
            shownTrack = l.track;
            o << mark << l.text << "\n";
        };
        // Old lines come before new ones within a section. If a size without a track goes from 40
        // to 48, the output is "Filter 1:", then the line with 40 marked "was:", then the line
        // with 48.
        for (const Line& l : was) {
            if (l.section == section && isSet.count(l) == 0) {
                show(l, "was: ");
            }
        }
        for (const Line& l : is) {
            if (l.section == section && wasSet.count(l) == 0) {
                show(l, "");
            }
        }
    }
    return o.str();
}

} // namespace tempomark
