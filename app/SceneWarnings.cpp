/*
 * Finds settings that are valid but would make a stamp look different from what the user expects,
 * and words each as a sentence. SceneWarnings goes through the filters, skips those without a
 * valid time-code record, and tests the counting rate, the position keys, the value display and
 * the font. It reads the scene without changing it. PrintWarnings then sends the sentences to
 * stderr.
 */
#include "app/SceneWarnings.h"

#include "app/FrameTime.h"
#include "app/TextParsers.h"
#include "app/TimecodeRecord.h"
#include "render/StampText.h"

#include <tempowin/gdi.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tempomark {

namespace {

// The pointer refers into f.tracks, so it is good only while that vector is unchanged.
const SceneTrack* Track(const SceneFilter& f, TrackId id) {
    for (const SceneTrack& t : f.tracks) {
        if (TrackId(t.idFirst, t.idSecond) == id) {
            return &t;
        }
    }
    return nullptr;
}

// Every value a float track holds: its constant, or its keys.
std::vector<uint32_t> TrackWords(const SceneTrack* t, uint32_t recordBits) {
    // Without a usable one-word track, the value in the filter's record stands in.
    if (t == nullptr || t->valueBits.size() != 1) {
        return {recordBits};
    }
    // Keys take precedence over the constant, which counts only when there are none.
    if (t->keys.empty()) {
        return {t->valueBits[0]};
    }
    std::vector<uint32_t> words;
    for (const SceneKey& k : t->keys) {
        if (k.bits.size() == 1) {
            words.push_back(k.bits[0]);
        }
    }
    return words;
}

std::string Number(float v) {
    // Nine significant digits are enough to tell any two floats apart, at the price of showing 0.1
    // as 0.100000001.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

// Adds at most one warning per track, for the first pair of neighbouring keys at fault. A track
// with fewer than two keys has no segment to test.
void NegativePositions(const Scene& s, const SceneFilter& f, TrackId id,
                       std::vector<std::string>& out, const std::string& who) {
    const SceneTrack* t = Track(f, id);
    if (t == nullptr) {
        return;
    }
    // Written as i + 1 < size() because size() - 1 would wrap to a huge number on an empty list.
    for (size_t i = 0; i + 1 < t->keys.size(); ++i) {
        const SceneKey& a = t->keys[i];
        const SceneKey& b = t->keys[i + 1];
        if (a.interpolation == "constant" || a.bits.size() != 1 || b.bits.size() != 1) {
            continue; // the earlier key's interpolation rules the segment
        }
        // Position words are integers stored in a float track. A position of -10 is the pattern
        // 0xFFFFFFF6, which read as a float is a NaN, and blending with a NaN yields no usable
        // number. Constant segments are skipped above because they do no blending.
        const int32_t from = int32_t(a.bits[0]), to = int32_t(b.bits[0]);
        if (from >= 0 && to >= 0) {
            continue;
        }
        out.push_back(who + "the " + t->name + " keys at " + FrameWords(a.time, s.frameRate) +
                      " (" + std::to_string(from) + " px) and " + FrameWords(b.time, s.frameRate) +
                      " (" + std::to_string(to) + " px) run " + a.interpolation +
                      " through negative pixels: the track holds a negative position as a NaN "
                      "pattern, so the segment holds at " +
                      std::to_string(from) +
                      " px until the next key; use constant keys (--interpolation constant) "
                      "or positions of 0 and more");
        return;
    }
}

} // namespace

std::vector<std::string> SceneWarnings(const Scene& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.filters.size(); ++i) {
        const SceneFilter& f = s.filters[i];
        const auto rec = IsTimecodeFilter(f) ? ReadRecord(f.config) : std::nullopt;
        if (!rec) {
            continue;
        }
        const TimecodeConfig& c = *rec;
        const std::string who = "filter " + std::to_string(i + 1) + ": ";
        const bool valueMode = c.showValue == 1;
        // The rates matter only where a time code is shown, so value mode is left out, as are
        // filters that start from the plate.
        if (!valueMode && !f.startFromPlate && c.framesPerSecond != s.frameRate) {
            out.push_back(who + "the time code counts at " + std::to_string(c.framesPerSecond) +
                          " frames a second and the scene runs at " + std::to_string(s.frameRate) +
                          ", so the stamp's seconds are not the scene's (--fps " +
                          std::to_string(s.frameRate) + " follows the scene)");
        }
        // With an anchor the host works out X and Y itself, so what these tracks hold is not what
        // places the stamp.
        if (f.placement.anchor.empty()) {
            NegativePositions(s, f, kTrackX, out, who);
            NegativePositions(s, f, kTrackY, out, who);
        }
        if (valueMode) {
            for (uint32_t w : TrackWords(Track(f, kTrackValue), std::bit_cast<uint32_t>(c.value))) {
                const float v = std::bit_cast<float>(w);
                // The limit is 999.5 and not 1000 because three significant digits round it up:
                // 999.4 prints as 999, but 999.5 prints as 1e+03. One warning is enough, so the
                // loop ends at the first such value.
                if (std::isfinite(v) && std::fabs(v) >= 999.5f) {
                    char shown[64];
                    std::snprintf(shown, sizeof shown, "%.3g", double(v));
                    out.push_back(who + "the value " + Number(v) + " shows as \"" + shown +
                                  "\": the stamp prints three significant digits, values of "
                                  "1000 and more in exponent form");
                    break;
                }
            }
            const std::string prefix = PrefixText(c);
            // The cast is needed because isdigit is undefined for negative values, which bytes of
            // non-ASCII text can be where char is signed. As an example, the prefix "Take 2" with
            // the value 5 would read "Take 25".
            if (!prefix.empty() && std::isdigit(static_cast<unsigned char>(prefix.back()))) {
                StampTextBuffer example;
                // The example is built from the value in the record, even if the track has keys
                // with other values.
                FormatValueText(example, c.prefix, c.value);
                out.push_back(who + "the prefix \"" + Printable(prefix) +
                              "\" ends in a digit, and the number follows it directly: the "
                              "value " +
                              Number(c.value) + " shows as \"" + Printable(example) +
                              "\" (end the prefix with a space or a sign)");
            }
        }
        TempoFontMatch match;
        // Tested in both modes. If no match can be made at all, nothing is said about the font.
        if (TempoMatchFont(&c.logFont, &match) && !match.requested && !match.standIn) {
            out.push_back(who + "the font \"" + Printable(FaceText(c)) +
                          "\" is not installed: the stamp is drawn with " + match.family + " " +
                          match.style + " (tempomark fonts lists the faces there are)");
        }
    }
    return out;
}

void PrintWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings) {
        // The whole line goes through Printable, since a track name in a position warning comes
        // straight from the scene. It is passed as an argument and not as the format, so a percent
        // sign in it prints as it is.
        std::fprintf(stderr, "tempomark: warning: %s\n", Printable(w).c_str());
    }
}

} // namespace tempomark
