/*
 * Turns scene JSON into a Scene and a Scene back into JSON. Loading goes from the file's text
 * through the JSON parser to ReadScene, which builds filters, tracks and keys with small typed
 * readers. Each reader takes a value together with its path in the document, and the first one
 * that objects throws, so a load yields a whole Scene or a single message. Saving writes the same
 * fields in a fixed order. Track and key values travel as 32-bit patterns, so they come back bit
 * for bit; the readable numbers beside them are output only.
 */
#include "app/Scene.h"

#include "app/FrameTime.h"
#include "app/StampPlacement.h"
#include "app/TextFile.h"
#include "app/TextParsers.h"
#include "filter/TimecodeIdentity.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tempomark {

// Fields keep the order they are written in, so a person reads the file top down.
using json = nlohmann::ordered_json;

namespace {

// A character's position here is its 6-bit value, which Base64Encode indexes by and Base64Decode
// searches for, so the order must not change.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A problem at a place in the document; caught once and turned into the message.
struct SceneError {
    // The pointer is the path from the root, such as /filters/0/tracks/2/id; ParseScene puts it
    // between the document's name and the reason.
    std::string pointer, what;
};

// Does not return, so callers may use a value after their check without an else branch. The root's
// path is the empty string, which is shown as "/".
[[noreturn]] void Fail(const std::string& pointer, const std::string& what) {
    throw SceneError{pointer.empty() ? "/" : pointer, what};
}

// Paths grow one step at a time as the readers descend: Child("/filters", 0) gives "/filters/0",
// and adding "config" gives "/filters/0/config".
std::string Child(const std::string& at, const std::string& key) {
    return at + "/" + key;
}
std::string Child(const std::string& at, size_t index) {
    return at + "/" + std::to_string(index);
}

// The reference points into obj, which must outlive it. A field that is present but null counts as
// found; the typed reader it is passed to then refuses it. When the field is absent the error
// names the object, as the field has no place of its own.
const json& Need(const json& obj, const std::string& at, const char* key) {
    const auto it = obj.find(key);
    if (it == obj.end()) {
        Fail(at, std::string("missing \"") + key + "\"");
    }
    return *it;
}

// Refuses the first field, in file order, that is not in the list, so a misspelt optional field
// stops the load instead of being silently ignored. A new field in the format has to be added to
// its list here as well as read.
void OnlyKeys(const json& obj, const std::string& at, std::initializer_list<const char*> keys) {
    for (const auto& item : obj.items()) {
        // A named variable, not a structured binding: clang 14's lambdas cannot capture those.
        const std::string& k = item.key();
        if (std::find_if(keys.begin(), keys.end(), [&](const char* s) { return k == s; }) ==
            keys.end()) {
            Fail(Child(at, k), "unknown field \"" + k + "\"");
        }
    }
}

// Hands back the value it was given, so a check can be wrapped around the expression that fetches
// it.
const json& Object(const json& v, const std::string& at) {
    if (!v.is_object()) {
        Fail(at, "expected an object");
    }
    return v;
}

const json& Array(const json& v, const std::string& at) {
    if (!v.is_array()) {
        Fail(at, "expected an array");
    }
    return v;
}

// Accepts lo and hi themselves. A number written with a fraction, even 3.0, is parsed as floating
// point and refused.
int64_t Integer(const json& v, const std::string& at, int64_t lo, int64_t hi) {
    if (!v.is_number_integer()) {
        Fail(at, "expected a whole number");
    }
    int64_t n;
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        // Non-negative numbers are parsed as unsigned, so one above INT64_MAX has to be refused
        // before the cast, which would turn it negative and report a number the file does not
        // contain.
        if (u > uint64_t(INT64_MAX)) {
            Fail(at, "the number is out of range");
        }
        n = int64_t(u);
    } else {
        n = v.get<int64_t>();
    }
    if (n < lo || n > hi) {
        Fail(at, "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                     ", found " + std::to_string(n));
    }
    return n;
}

std::string String(const json& v, const std::string& at) {
    if (!v.is_string()) {
        Fail(at, "expected a text");
    }
    return v.get<std::string>();
}

// Words are written "0x0000ABCD"; plain numbers are taken too.
uint32_t Word(const json& v, const std::string& at) {
    if (v.is_number_integer()) {
        return uint32_t(Integer(v, at, 0, UINT32_MAX));
    }
    const std::string s = String(v, at);
    // "0x" and one to eight digits: 3 to 10 characters. This looks only at length and prefix; the
    // digits are left to ParseHexWord.
    if (s.size() < 3 || s.size() > 10 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) {
        Fail(at, "expected a 32-bit word written as hex, such as \"" +
                     HexWord(kTimecodeClassId.partA) + "\"");
    }
    uint32_t w = 0;
    if (!ParseHexWord(s, w)) {
        Fail(at, "\"" + s + "\" is not a hex word");
    }
    return w;
}

std::pair<uint32_t, uint32_t> WordPair(const json& v, const std::string& at) {
    // Array has already thrown for anything that is not an array, so the message below is for
    // arrays of the wrong length.
    if (!Array(v, at).is_array() || v.size() != 2) {
        Fail(at, "expected two words, such as [\"" + HexWord(kTimecodeClassId.partA) + "\", \"" +
                     HexWord(kTimecodeClassId.partB) + "\"]");
    }
    return {Word(v[0], Child(at, 0)), Word(v[1], Child(at, 1))};
}

// Reads exactly `width` words, the counterpart of BitsJson. A single value may stand bare, as
// BitsJson writes it, or in an array of one; a colour must be an array.
std::vector<uint32_t> Bits(const json& v, const std::string& at, size_t width) {
    std::vector<uint32_t> out;
    if (width == 1 && !v.is_array()) {
        out.push_back(Word(v, at));
        return out;
    }
    if (!v.is_array() || v.size() != width) {
        Fail(at, width == 1 ? "expected one word" : "expected three words (red, green, blue)");
    }
    for (size_t i = 0; i < width; ++i) {
        out.push_back(Word(v[i], Child(at, i)));
    }
    return out;
}

// One word as itself, several (a colour) as an array, each written by `one`.
template <typename One> json PerWord(const std::vector<uint32_t>& bits, One one) {
    if (bits.size() == 1) {
        return one(bits[0]);
    }
    json a = json::array();
    for (uint32_t b : bits) {
        a.push_back(one(b));
    }
    return a;
}

json BitsJson(const std::vector<uint32_t>& bits) {
    return PerWord(bits, [](uint32_t b) -> json { return HexWord(b); });
}

// Beside the bits, for readers; never read back. NaN and infinities have no JSON number.
json ReadableJson(const std::vector<uint32_t>& bits) {
    return PerWord(bits, [](uint32_t b) -> json {
        // Reinterprets the bits without converting: 0x3F800000 reads as 1.0 and 0x7F800000 becomes
        // "inf". Widening to double below is exact, so the printed number is the float's own
        // value.
        const float f = std::bit_cast<float>(b);
        if (!std::isfinite(f)) {
            return std::isnan(f) ? "nan" : (f > 0 ? "inf" : "-inf");
        }
        return double(f);
    });
}

// The time-code filter's "X" and "Y" tracks hold pixels as integer bit patterns.
bool IsPositionTrack(const SceneFilter& f, const SceneTrack& t) {
    const TimecodeTrack* track = TimecodeTrackOf(f, t);
    return track != nullptr && track->integerBits;
}

// For a position track the word is a signed integer: 0xFFFFFFFF is shown as -1, where read as a
// float it would be "nan".
json Readable(const SceneFilter& f, const SceneTrack& t, const std::vector<uint32_t>& bits) {
    return IsPositionTrack(f, t) && bits.size() == 1 ? json(int32_t(bits[0])) : ReadableJson(bits);
}

SceneTrack ReadTrack(const json& v, const std::string& at) {
    Object(v, at);
    // "value" and "pixels" are allowed because SceneToJson writes them, but they are not read:
    // editing them by hand changes nothing, only "value_bits" counts. The same holds for "frame",
    // "value" and "pixels" in a key, where "time" and "bits" count.
    OnlyKeys(v, at, {"name", "id", "kind", "value_bits", "value", "pixels", "keys"});
    SceneTrack t;
    t.name = String(Need(v, at, "name"), Child(at, "name"));
    if (t.name.empty() || t.name.size() > 255) {
        Fail(Child(at, "name"), "a track name has 1 to 255 characters");
    }
    std::tie(t.idFirst, t.idSecond) = WordPair(Need(v, at, "id"), Child(at, "id"));
    t.kind = String(Need(v, at, "kind"), Child(at, "kind"));
    if (t.kind != "float" && t.kind != "color") {
        Fail(Child(at, "kind"), "expected \"float\" or \"color\", found \"" + t.kind + "\"");
    }
    t.valueBits = Bits(Need(v, at, "value_bits"), Child(at, "value_bits"), t.Width());
    const std::string keysAt = Child(at, "keys");
    const auto keys = v.find("keys");
    if (keys != v.end()) {
        Array(*keys, keysAt);
        for (size_t i = 0; i < keys->size(); ++i) {
            const std::string kat = Child(keysAt, i);
            const json& k = Object((*keys)[i], kat);
            OnlyKeys(k, kat, {"time", "frame", "bits", "value", "pixels", "interpolation"});
            SceneKey key;
            key.time =
                int32_t(Integer(Need(k, kat, "time"), Child(kat, "time"), INT32_MIN, INT32_MAX));
            key.bits = Bits(Need(k, kat, "bits"), Child(kat, "bits"), t.Width());
            // A key without this field keeps the default that SceneKey starts with.
            if (k.contains("interpolation")) {
                key.interpolation = String(k["interpolation"], Child(kat, "interpolation"));
                if (!IsInterpolation(key.interpolation)) {
                    Fail(Child(kat, "interpolation"),
                         "expected \"linear\", \"constant\" or \"smooth\", found \"" +
                             key.interpolation + "\"");
                }
            }
            // Comparing with the last accepted key is enough to keep the whole list strictly
            // ascending. Times 0, 10, 10 fail at the third key, and the error points at that key's
            // time.
            if (!t.keys.empty() && t.keys.back().time >= key.time) {
                Fail(Child(kat, "time"), "keys must be in ascending time, each time once");
            }
            t.keys.push_back(std::move(key));
        }
    }
    return t;
}

FrameLength Length(const json& v, const std::string& at) {
    FrameLength l;
    const std::string text = String(v, at);
    if (!ParseFrameLength(text, l.amount, l.percent)) {
        Fail(at, "expected pixels (\"40\") or percent of the frame's height (\"3%\"), found \"" +
                     text + "\"");
    }
    return l;
}

StampPlacement ReadPlacement(const json& v, const std::string& at) {
    Object(v, at);
    OnlyKeys(v, at, {"anchor", "margin", "size"});
    StampPlacement p;
    // An anchor makes the margin required, as two lengths, horizontal then vertical; each may be
    // in pixels or percent on its own.
    if (v.contains("anchor")) {
        p.anchor = String(v["anchor"], Child(at, "anchor"));
        if (!IsAnchor(p.anchor)) {
            Fail(Child(at, "anchor"), "\"" + p.anchor + "\" is none of " + AnchorNames());
        }
        const std::string mat = Child(at, "margin");
        const json& m = Array(Need(v, at, "margin"), mat);
        if (m.size() != 2) {
            Fail(mat, "expected [horizontal, vertical]");
        }
        p.marginX = Length(m[0], Child(mat, 0));
        p.marginY = Length(m[1], Child(mat, 1));
    }
    if (v.contains("size")) {
        const FrameLength size = Length(v["size"], Child(at, "size"));
        // A size in pixels is refused because only the percentage is stored, without its unit.
        // Writing the test as "not greater than zero" also refuses a NaN.
        if (!size.percent || !(size.amount > 0)) {
            Fail(Child(at, "size"), "expected percent of the frame's height, such as \"4%\"");
        }
        p.sizePercent = size.amount;
    }
    return p;
}

Scene ReadScene(const json& doc) {
    Object(doc, "");
    OnlyKeys(doc, "",
             {"tempomark_scene", "frame_rate", "exact_frame_rate", "frame_range", "current_frame",
              "input", "output", "frame_size", "filters"});
    const int64_t version =
        Integer(Need(doc, "", "tempomark_scene"), "/tempomark_scene", 1, INT32_MAX);
    // Only the exact format number is accepted, with no conversion from others. It is tested
    // before the other fields are interpreted under this format's rules.
    if (version != kSceneFormatVersion) {
        Fail("/tempomark_scene", "this is a scene of format " + std::to_string(version) +
                                     "; this program reads format " +
                                     std::to_string(kSceneFormatVersion));
    }
    Scene s;
    // The rate has to be known and valid before the rest: the exact rate is compared with it, and
    // the limit on frame numbers is computed from it.
    s.frameRate = int(Integer(Need(doc, "", "frame_rate"), "/frame_rate", 1, TICKS_PER_SECOND));
    if (!IsFrameRate(s.frameRate)) {
        Fail("/frame_rate", FrameRateRule("the frame rate"));
    }
    if (doc.contains("exact_frame_rate")) {
        const json& exact = Array(doc["exact_frame_rate"], "/exact_frame_rate");
        if (exact.size() != 2) {
            Fail("/exact_frame_rate", "expected [numerator, denominator]");
        }
        s.exactRateNum = Integer(exact[0], "/exact_frame_rate/0", 1, INT32_MAX);
        s.exactRateDen = Integer(exact[1], "/exact_frame_rate/1", 1, INT32_MAX);
        // The two rates must agree, since the whole-number rate is what the frame limit here and
        // the "frame" numbers in SceneToJson are worked out from.
        if (NominalRate(s.exactRateNum, s.exactRateDen) != s.frameRate) {
            Fail("/exact_frame_rate", "the exact rate does not count as frame_rate " +
                                          std::to_string(s.frameRate) + " frames a second");
        }
    }
    const json& range = Array(Need(doc, "", "frame_range"), "/frame_range");
    if (range.size() != 2) {
        Fail("/frame_range", "expected [first, last]");
    }
    // Frame numbers may be negative, down to the same distance from zero as they may go up.
    const int64_t limit = FrameLimit(s.frameRate);
    s.firstFrame = int(Integer(range[0], "/frame_range/0", -limit, limit));
    s.lastFrame = int(Integer(range[1], "/frame_range/1", -limit, limit));
    if (s.lastFrame < s.firstFrame) {
        Fail("/frame_range/1", "the last frame comes before the first");
    }
    // Without the field the current frame is the first one. A given frame is held to the limit
    // only, not to the scene's range.
    s.currentFrame = doc.contains("current_frame")
                         ? int(Integer(doc["current_frame"], "/current_frame", -limit, limit))
                         : s.firstFrame;
    // Null means the same as leaving the field out: SceneToJson writes null for an empty path.
    if (doc.contains("input") && !doc["input"].is_null()) {
        s.input = String(doc["input"], "/input");
    }
    if (doc.contains("output") && !doc["output"].is_null()) {
        s.output = String(doc["output"], "/output");
    }
    if (doc.contains("frame_size")) {
        const json& size = Array(doc["frame_size"], "/frame_size");
        if (size.size() != 2) {
            Fail("/frame_size", "expected [width, height]");
        }
        s.width = int(Integer(size[0], "/frame_size/0", 1, 65535));
        s.height = int(Integer(size[1], "/frame_size/1", 1, 65535));
    }
    const json& filters = Array(Need(doc, "", "filters"), "/filters");
    for (size_t i = 0; i < filters.size(); ++i) {
        const std::string at = Child("/filters", i);
        const json& f = Object(filters[i], at);
        OnlyKeys(f, at, {"class_id", "name", "config", "tracks", "placement", "start"});
        SceneFilter sf;
        std::tie(sf.classFirst, sf.classSecond) =
            WordPair(Need(f, at, "class_id"), Child(at, "class_id"));
        const std::string cfg = String(Need(f, at, "config"), Child(at, "config"));
        auto bytes = Base64Decode(cfg);
        if (!bytes) {
            Fail(Child(at, "config"), "the configuration block is not valid base64");
        }
        // The limit is on the decoded bytes, not the base64 text, and exactly 1 MiB still passes.
        if (bytes->size() > 1 << 20) {
            Fail(Child(at, "config"), "the configuration block is larger than 1 MiB");
        }
        sf.config = std::move(*bytes);
        if (f.contains("tracks")) {
            const std::string tat = Child(at, "tracks");
            const json& tracks = Array(f["tracks"], tat);
            for (size_t j = 0; j < tracks.size(); ++j) {
                SceneTrack t = ReadTrack(tracks[j], Child(tat, j));
                // Both words of the id must match to count as a duplicate. Ids are compared within
                // this filter only, so two filters may use the same ones; the error points at the
                // later track.
                for (const SceneTrack& other : sf.tracks) {
                    if (other.idFirst == t.idFirst && other.idSecond == t.idSecond) {
                        Fail(Child(Child(tat, j), "id"), "two tracks have this id");
                    }
                }
                sf.tracks.push_back(std::move(t));
            }
        }
        if (f.contains("placement")) {
            sf.placement = ReadPlacement(f["placement"], Child(at, "placement"));
        }
        if (f.contains("start")) {
            const std::string start = String(f["start"], Child(at, "start"));
            // The one value the field can have. Leaving the field out is how a scene says the
            // filter does not start from the plate.
            if (start != "from-plate") {
                Fail(Child(at, "start"), "expected \"from-plate\", found \"" + start + "\"");
            }
            sf.startFromPlate = true;
        }
        s.filters.push_back(std::move(sf));
    }
    return s;
}

std::string LineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < text.size() && i + 1 < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

} // namespace

// Percentages are rounded to the nearest pixel, halves away from zero: 3% of 1080 is 32.4 and
// gives 32, 5% of 730 is 36.5 and gives 37. A length in pixels ignores the frame height and drops
// any fraction.
int FrameLength::Pixels(int frameHeight) const {
    return percent ? int(std::lround(amount * frameHeight / 100.0)) : int(amount);
}

std::string FrameLength::Text() const {
    if (!percent) {
        return std::to_string(int(amount));
    }
    // %g leaves out trailing zeros, so 4.0 becomes "4%" and 2.5 becomes "2.5%"; the percent sign
    // is what marks the unit when the text is read again.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g%%", amount);
    return buf;
}

// Gives the first match, since ReadTrack and ReadScene require ids, not names, to be unique. The
// pointer leads into this filter's own list and must not outlive it; null when no track has the
// name.
SceneTrack* SceneFilter::FindTrack(const std::string& name) {
    for (SceneTrack& t : tracks) {
        if (t.name == name) {
            return &t;
        }
    }
    return nullptr;
}

bool IsInterpolation(const std::string& name) {
    for (const char* known : kInterpolations) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

bool IsTimecodeFilter(const SceneFilter& f) {
    return ClassId(f.classFirst, f.classSecond) == kTimecodeClassId;
}

// The filter's class is checked first because a track id only has this meaning within the
// time-code filter. Null for another class or an id not in the table; otherwise a pointer to the
// table's own entry.
const TimecodeTrack* TimecodeTrackOf(const SceneFilter& f, const SceneTrack& t) {
    if (!IsTimecodeFilter(f)) {
        return nullptr;
    }
    for (const TimecodeTrack& track : kTimecodeTracks) {
        if (track.id == TrackId(t.idFirst, t.idSecond)) {
            return &track;
        }
    }
    return nullptr;
}

std::string Base64Encode(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Four characters for every three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Packs up to three bytes into 24 bits, with zeros for those past the end, and cuts them
        // into four 6-bit digits. The single byte 0x4D gives 0x4D0000, digits 19 and 16, then two
        // pads: "TQ==".
        const uint32_t n = uint32_t(bytes[i]) << 16 |
                           (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kBase64[n & 63] : '=';
    }
    return out;
}

// Strict: no line breaks or spaces, and padding is required, so the length must be a multiple of
// four. Empty text is valid and gives an empty block, which is different from the nullopt for bad
// text.
std::optional<std::vector<uint8_t>> Base64Decode(const std::string& text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t n = 0;
        int pad = 0;
        for (size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            uint32_t d;
            // A pad is taken only as the third or fourth character of the last group. Anywhere
            // else it falls through to the alphabet search, which does not contain it, and the
            // text is refused.
            if (c == '=' && i + 4 == text.size() && j >= 2) {
                d = 0;
                ++pad;
            } else {
                // Once a pad is seen only pads may follow, so "TQ=A" is refused.
                if (pad > 0) {
                    return std::nullopt;
                }
                // strchr also matches the string's terminating zero, so a NUL in the text would
                // otherwise be taken as digit 64.
                const char* p = c != '\0' ? std::strchr(kBase64, c) : nullptr;
                if (p == nullptr) {
                    return std::nullopt;
                }
                d = uint32_t(p - kBase64);
            }
            n = n << 6 | d;
        }
        // A group has at most two pads, so its first byte is always real. "TQ==" rebuilds 0x4D0000
        // with two pads and yields 0x4D alone.
        out.push_back(uint8_t(n >> 16));
        if (pad < 2) {
            out.push_back(uint8_t(n >> 8));
        }
        if (pad < 1) {
            out.push_back(uint8_t(n));
        }
    }
    return out;
}

// `name` only labels the messages. `error` is written on failure alone and keeps its earlier
// content on success.
std::optional<Scene> ParseScene(const std::string& text, const std::string& name,
                                std::string& error) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // nlohmann's own text repeats the position; keep the part after it.
        if (const size_t colon = what.find(": ", what.find("at line"));
            colon != std::string::npos) {
            // When the library's text has no "at line" the search finds nothing and the message is
            // kept whole.
            what = what.substr(colon + 2);
        }
        error = name + ": " + LineAndColumn(text, e.byte) + ": not valid JSON: " + what;
        return std::nullopt;
    } catch (const json::exception& e) {
        // A number beyond a double's range is refused with out_of_range, which
        // carries no position; keep the text after the exception's id.
        std::string what = e.what();
        if (const size_t id = what.find("] "); id != std::string::npos) {
            what = what.substr(id + 2);
        }
        error = name + ": not valid JSON: " + what;
        return std::nullopt;
    }
    try {
        // Valid JSON that is not a valid scene ends up here: whatever depth Fail was called at,
        // the partly built scene is dropped and the path tells where.
        return ReadScene(doc);
    } catch (const SceneError& e) {
        error = name + ": at " + e.pointer + ": " + e.what;
        return std::nullopt;
    }
}

std::optional<Scene> LoadScene(const std::string& path, std::string& error) {
    std::string why;
    const auto text = ReadTextFile(path, why);
    if (!text) {
        error = path + ": cannot open the scene: " + why;
        return std::nullopt;
    }
    return ParseScene(*text, path, error);
}

// A field written here must also be in the matching OnlyKeys list of the readers, or the program
// would refuse its own files.
std::string SceneToJson(const Scene& s) {
    json doc = json::object();
    doc["tempomark_scene"] = kSceneFormatVersion;
    doc["frame_rate"] = s.frameRate;
    // Left out when there is no exact rate; ReadScene takes numerators from 1 up, so a zero could
    // not be read back.
    if (s.exactRateNum > 0) {
        doc["exact_frame_rate"] = {s.exactRateNum, s.exactRateDen};
    }
    doc["frame_range"] = {s.firstFrame, s.lastFrame};
    doc["current_frame"] = s.currentFrame;
    doc["input"] = s.input.empty() ? json(nullptr) : json(s.input);
    doc["output"] = s.output.empty() ? json(nullptr) : json(s.output);
    doc["frame_size"] = {s.width, s.height};
    json filters = json::array();
    for (const SceneFilter& f : s.filters) {
        json jf = json::object();
        jf["class_id"] = {HexWord(f.classFirst), HexWord(f.classSecond)};
        jf["config"] = Base64Encode(f.config);
        json tracks = json::array();
        for (const SceneTrack& t : f.tracks) {
            json jt = json::object();
            jt["name"] = t.name;
            // Written as plain numbers, unlike the class id's hex text; Word takes both forms.
            jt["id"] = {t.idFirst, t.idSecond};
            jt["kind"] = t.kind;
            jt["value_bits"] = BitsJson(t.valueBits);
            // The field's name tells a reader which way the number beside the bits was
            // interpreted: whole pixels or a float.
            const char* readable = IsPositionTrack(f, t) ? "pixels" : "value";
            jt[readable] = Readable(f, t, t.valueBits);
            json keys = json::array();
            for (const SceneKey& k : t.keys) {
                json jk = json::object();
                jk["time"] = k.time;
                // Worked out from the time and the scene's rate for readers; on loading, the key's
                // place comes from "time" alone.
                jk["frame"] = FramesAt(k.time, s.frameRate);
                jk["bits"] = BitsJson(k.bits);
                jk[readable] = Readable(f, t, k.bits);
                jk["interpolation"] = k.interpolation;
                keys.push_back(std::move(jk));
            }
            jt["keys"] = std::move(keys);
            tracks.push_back(std::move(jt));
        }
        jf["tracks"] = std::move(tracks);
        if (f.placement.Any()) {
            json p = json::object();
            // Anchor and margin go together, because ReadPlacement demands a margin whenever there
            // is an anchor. A placement may also hold a size alone.
            if (!f.placement.anchor.empty()) {
                p["anchor"] = f.placement.anchor;
                p["margin"] = {f.placement.marginX.Text(), f.placement.marginY.Text()};
            }
            if (f.placement.sizePercent) {
                // The stored number is a bare percentage; marking it as percent adds the sign that
                // ReadPlacement insists on.
                p["size"] = FrameLength{*f.placement.sizePercent, true}.Text();
            }
            jf["placement"] = std::move(p);
        }
        if (f.startFromPlate) {
            jf["start"] = "from-plate";
        }
        filters.push_back(std::move(jf));
    }
    doc["filters"] = std::move(filters);
    return doc.dump(2) + "\n";
}

// The whole text is built before the write begins. On failure the error carries the path and the
// reason, and the result is false.
bool SaveScene(const std::string& path, const Scene& scene, std::string& error) {
    std::string why;
    if (!WriteFileAtomically(path, SceneToJson(scene), why)) {
        error = path + ": cannot write the scene: " + why;
        return false;
    }
    return true;
}

} // namespace tempomark
