/*
 * Works out where timecode and value stamps go when the scene gives an anchor or a size in
 * percent, and writes the results into the filters' tracks as constants. StampPlacer::Prepare runs
 * first: it collects the stamps, refuses tracks whose keys conflict, and gathers the texts to
 * measure. Place then resolves every stamp for a frame size through ResolvePlacement, which
 * measures text with GDI and passes the box to AnchorCorner. Describe reports what Place last
 * stored. The stamps hold filter pointers, so the filters must outlive the use of Place.
 */
#include "app/StampPlacement.h"

#include "app/FrameTime.h"
#include "app/TimecodeRecord.h"
#include "render/StampText.h"

#include <tempohost/Control.h>
#include <tempohost/TrackViewNode.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <set>

namespace tempomark {

namespace {

// Apart from plain "center", each name is vertical part, dash, horizontal part; AnchorCorner
// splits on that dash, so a new name has to keep the form.
constexpr const char* kAnchors[] = {"top-left",    "top-center",    "top-right",
                                    "center-left", "center",        "center-right",
                                    "bottom-left", "bottom-center", "bottom-right"};

// Beyond this many frames the value texts are those at the range's ends and keys.
constexpr long long kTextScanLimit = 100000;

// Zero counts as one digit; 1000 is divided three times and gives 4.
int Digits(unsigned long long v) {
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// Null when the filter has no node. Callers treat a null control as a track without keys and with
// nothing to set.
KeyframeControl* TrackControl(ImageFilter& filter, TrackId id) {
    ITrackViewNode* node = filter.Node();
    return node != nullptr ? GetKeyframeControl(node->GetController(id)) : nullptr;
}

// The value travels as 32 raw bits because some tracks are given a float and others an integer.
// Without a keyframe control the call does nothing.
void SetConstant(ImageFilter& filter, TrackId id, uint32_t bits) {
    if (KeyframeControl* k = TrackControl(filter, id)) {
        k->SetConstantValue(&bits);
    }
}

} // namespace

std::optional<std::string> AnchorNamed(const std::string& text) {
    std::string name = text;
    // British spelling is accepted by rewriting it, so "bottom-centre" becomes "bottom-center".
    // The loop ends because the replacement does not contain the text searched for. Case is left
    // alone and must match.
    for (size_t at = name.find("centre"); at != std::string::npos; at = name.find("centre")) {
        name.replace(at, 6, "center");
    }
    return IsAnchor(name) ? std::optional<std::string>(name) : std::nullopt;
}

bool IsAnchor(const std::string& name) {
    return std::find(std::begin(kAnchors), std::end(kAnchors), name) != std::end(kAnchors);
}

std::string AnchorNames() {
    std::string names;
    for (const char* a : kAnchors) {
        names += (names.empty() ? "" : ", ") + std::string(a);
    }
    return names;
}

StampBox MeasureStamp(const LOGFONTA& font, const std::string& text) {
    HFONT gdiFont = CreateFontIndirectA(&font);
    HDC dc = GetDC(nullptr);
    HGDIOBJ kept = SelectObject(dc, gdiFont);
    TEXTMETRICA metrics;
    std::memset(&metrics, 0, sizeof metrics);
    GetTextMetricsA(dc, &metrics);
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, text.data(), int(text.size()), &extent);
    // GDI does not properly delete a font that is still selected, so the previous one is put back
    // first.
    SelectObject(dc, kept);
    DeleteObject(gdiFont);
    ReleaseDC(nullptr, dc);
    return StampBox{int(extent.cx), int(extent.cy) + 1};
}

POINT AnchorCorner(const std::string& anchor, int marginX, int marginY, StampBox box, int width,
                   int height) {
    // One rule serves both axes, with top treated like left and bottom like right. For a box 300
    // wide in a 1920 frame with margin 20, left gives 20, right gives 1600 and center gives 810;
    // center ignores the margin.
    const auto across = [](const std::string& side, int margin, int extent, int frame) {
        const long long left = frame - extent;
        if (side == "left" || side == "top") {
            return (long long)margin;
        }
        if (side == "right" || side == "bottom") {
            return left - margin;
        }
        // A box larger than the frame makes left negative, and plain division would round toward
        // zero: -5 gives -3 here, not -2. The position may therefore lie outside the frame.
        return left >= 0 ? left / 2 : -((1 - left) / 2); // round down, either sign
    };
    // Plain "center" has no dash: substr up to npos keeps the whole word as the vertical part, and
    // the horizontal part is set to center too.
    const size_t dash = anchor.find('-');
    const std::string vertical = anchor.substr(0, dash);
    const std::string horizontal = dash == std::string::npos ? "center" : anchor.substr(dash + 1);
    POINT p;
    p.x = LONG(across(horizontal, marginX, box.width, width));
    p.y = LONG(across(vertical, marginY, box.height, height));
    return p;
}

std::string WidestTimecode(const LOGFONTA& font, const TimecodeConfig& c, long long firstIndex,
                           long long lastIndex) {
    char widest = '0';
    int widestWidth = -1;
    // Digits can differ in width in a proportional font. The strict comparison keeps the first of
    // equals, so a font with equal digits stays with 0.
    for (char d = '0'; d <= '9'; ++d) {
        const int w = MeasureStamp(font, std::string(1, d)).width;
        if (w > widestWidth) {
            widest = d;
            widestWidth = w;
        }
    }
    const DWORD rate = DWORD(c.framesPerSecond);
    // Two places hold frame numbers 0 to 99, enough for rates up to 100. At a rate of 120 the
    // highest is 119, so the frames field starts with three.
    int places[4] = {2, 2, 2, rate > 100 ? Digits(rate - 1) : 2};
    // Either end of the range can widen a field: hours of 99 at one end and 100 at the other give
    // three places.
    for (long long index : {firstIndex, lastIndex}) {
        const TimecodeParts p = SplitFrameNumber(TimecodeFrameNumber(c, LONG(index)), rate);
        const DWORD parts[4] = {p.hours, p.minutes, p.seconds, p.frames};
        for (int i = 0; i < 4; ++i) {
            places[i] = std::max(places[i], Digits(parts[i]));
        }
    }
    // With 4 as the widest digit and a rate of 120 the result is "44:44:44:444", a text to measure
    // and not a real time.
    std::string text;
    for (int i = 0; i < 4; ++i) {
        text += (i > 0 ? ":" : "") + std::string(size_t(places[i]), widest);
    }
    return text;
}

PlacedStamp ResolvePlacement(const StampPlacement& p, const TimecodeConfig& record, float fixedSize,
                             const std::vector<std::string>& texts, long long firstIndex,
                             long long lastIndex, int width, int height) {
    PlacedStamp placed;
    // The percentage is of the frame's height, rounded to whole pixels and kept at 1 or more: 5
    // percent of 1080 gives 54, while 0.01 percent would round to 0 and becomes 1.
    placed.size = p.sizePercent ? float(std::max(1L, std::lround(*p.sizePercent * height / 100.0)))
                                : fixedSize;
    // Without an anchor the box and position keep their defaults, and Place leaves the X and Y
    // tracks alone.
    if (p.anchor.empty()) {
        return placed;
    }
    LOGFONTA font = record.logFont;
    // The filter's own rule: the font height is the size, truncated.
    font.lfHeight = std::fabs(placed.size) < 2147483648.0f ? LONG(placed.size) : 0;
    // No texts means timecode mode, where one widest text stands for the whole range. In value
    // mode the largest width and largest height are taken separately, so the box fits every text
    // and the stamp stays put as its value changes.
    if (texts.empty()) {
        placed.box = MeasureStamp(font, WidestTimecode(font, record, firstIndex, lastIndex));
    } else {
        for (const std::string& t : texts) {
            const StampBox b = MeasureStamp(font, t);
            placed.box.width = std::max(placed.box.width, b.width);
            placed.box.height = std::max(placed.box.height, b.height);
        }
    }
    // Both margins are resolved against the height, the horizontal one too, so equal margins stay
    // equal on a wide frame.
    const POINT at = AnchorCorner(p.anchor, p.marginX.Pixels(height), p.marginY.Pixels(height),
                                  placed.box, width, height);
    placed.x = int32_t(at.x);
    placed.y = int32_t(at.y);
    return placed;
}

bool StampPlacer::Prepare(const Scene& scene, const std::vector<ImageFilter*>& filters,
                          std::string& error) {
    stamps.clear();
    // Scene filters and filter objects are paired by position, and the loop stops at the shorter
    // list. On a false return, stamps may already hold earlier filters, so the result must not be
    // placed.
    for (size_t i = 0; i < scene.filters.size() && i < filters.size(); ++i) {
        const SceneFilter& f = scene.filters[i];
        const auto rec = IsTimecodeFilter(f) ? ReadRecord(f.config) : std::nullopt;
        if (!f.placement.Any() || !rec) {
            continue;
        }
        Stamp s;
        s.index = i;
        s.filter = filters[i];
        s.placement = f.placement;
        s.record = *rec;
        s.firstIndex = 0;
        // Indices count from the range's first frame: frames 100 to 149 become 0 to 49. Widening
        // before the subtraction keeps it from overflowing int.
        s.lastIndex = (long long)scene.lastFrame - scene.firstFrame;
        const std::string which = "filter " + std::to_string(i + 1) + ": ";
        KeyframeControl* size = TrackControl(*s.filter, kTrackSize);
        const bool sizeAnimated = size != nullptr && size->NumKeys() > 0;
        // Place computes a single size for a frame size, which cannot follow keys.
        if (f.placement.sizePercent && sizeAnimated) {
            error = which + "a size in percent of the frame needs a Size track without keys";
            return false;
        }
        if (!f.placement.anchor.empty()) {
            for (TrackId id : {kTrackX, kTrackY}) {
                KeyframeControl* k = TrackControl(*s.filter, id);
                if (k != nullptr && k->NumKeys() > 0) {
                    error = which + "the anchor " + f.placement.anchor +
                            " holds the stamp still, and the " + FindTimecodeTrack(id).name +
                            " track has keys; remove them, or give --position";
                    return false;
                }
            }
            // A changing size would change the box the anchor is computed from, so Size keys are
            // refused even when the size is not in percent.
            if (sizeAnimated) {
                error = which + "the anchor " + f.placement.anchor +
                        " holds the stamp still, and the Size track has keys";
                return false;
            }
        }
        // The record's size is the fallback; where a Size control exists, its constant wins. It
        // arrives as raw bits and is reinterpreted as a float, not converted.
        s.fixedSize = rec->fontSize;
        if (size != nullptr) {
            uint32_t bits = 0;
            size->GetConstantValue(&bits);
            s.fixedSize = std::bit_cast<float>(bits);
        }
        // Timecode stamps leave texts empty, which is how ResolvePlacement tells the two modes
        // apart.
        s.timecode = rec->showValue != 1;
        if (!s.timecode) {
            // Value mode: every text the range shows, each measured once.
            Control* value = s.filter->Node() != nullptr
                                 ? s.filter->Node()->GetController(kTrackValue)
                                 : nullptr;
            std::vector<long long> indices;
            const long long count = s.lastIndex + 1;
            if (count <= kTextScanLimit) {
                for (long long k = 0; k < count; ++k) {
                    indices.push_back(k);
                }
            } else {
                indices = {0, s.lastIndex};
                if (KeyframeControl* k = GetKeyframeControl(value)) {
                    const int tpf = TicksPerFrame(scene.frameRate);
                    for (int j = 0; j < k->NumKeys(); ++j) {
                        // Keys are stored in ticks over the scene's time, so the division gives a
                        // frame and the subtraction an index. With 160 ticks a frame and a first
                        // frame of 4, a key at 1600 is frame 10, index 6. Keys outside the range
                        // are dropped.
                        const long long frame = k->GetKeyTime(j) / tpf - scene.firstFrame;
                        if (frame >= 0 && frame <= s.lastIndex) {
                            indices.push_back(frame);
                        }
                    }
                }
            }
            std::set<std::string> texts;
            for (long long k : indices) {
                // The record's value is used when the filter has no value controller; otherwise
                // the controller is asked at that frame's time.
                float v = rec->value;
                if (value != nullptr) {
                    Interval valid = FOREVER();
                    value->GetValue(FrameTicks(scene.frameRate, scene.firstFrame + k).value_or(0),
                                    &v, valid);
                }
                StampTextBuffer text;
                FormatValueText(text, rec->prefix, v);
                texts.insert(text);
            }
            s.texts.assign(texts.begin(), texts.end());
        }
        stamps.push_back(std::move(s));
    }
    return true;
}

bool StampPlacer::Place(int width, int height) {
    // A repeated frame size needs no new measuring, so the tracks are left as they are and false
    // is returned.
    if (width == lastWidth && height == lastHeight) {
        return false;
    }
    lastWidth = width;
    lastHeight = height;
    for (Stamp& s : stamps) {
        s.placed = ResolvePlacement(s.placement, s.record, s.fixedSize, s.texts, s.firstIndex,
                                    s.lastIndex, width, height);
        // Tracks the placement does not govern are not written. The size goes in as float bits, so
        // 54 is stored as 0x42580000, while the X and Y constants below would store 54 as 0x36.
        if (s.placement.sizePercent) {
            SetConstant(*s.filter, kTrackSize, std::bit_cast<uint32_t>(s.placed.size));
        }
        if (!s.placement.anchor.empty()) {
            // The tracks hold the integers' own bytes.
            SetConstant(*s.filter, kTrackX, uint32_t(s.placed.x));
            SetConstant(*s.filter, kTrackY, uint32_t(s.placed.y));
        }
    }
    return !stamps.empty();
}

// Filter numbers start at 1, as in Prepare's errors. Call it after Place, which fills in the frame
// size, stamp size and position.
std::vector<std::string> StampPlacer::Describe() const {
    std::vector<std::string> lines;
    for (const Stamp& s : stamps) {
        std::string line = "filter " + std::to_string(s.index + 1) + " on " +
                           std::to_string(lastWidth) + "x" + std::to_string(lastHeight) + ": ";
        char size[32];
        std::snprintf(size, sizeof size, "%g", double(s.placed.size));
        line += "size " + std::string(size);
        // A 300x54 box at bottom-right with margins of 20 reads "filter 1 on 1920x1080: size 54,
        // bottom-right at 1600,1006 (a box of 300x54)".
        if (!s.placement.anchor.empty()) {
            line += ", " + s.placement.anchor + " at " + std::to_string(s.placed.x) + "," +
                    std::to_string(s.placed.y) + " (a box of " +
                    std::to_string(s.placed.box.width) + "x" + std::to_string(s.placed.box.height) +
                    ")";
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace tempomark
