#include "app/TimecodeRecord.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace tempomark {

namespace {

constexpr uint32_t kInverse65535Bits = 0x37800080; // the float nearest 1/65535

std::string Trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.pop_back();
    }
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) {
        ++i;
    }
    return s.substr(i);
}

bool ParseFloatText(const std::string& text, float& v) {
    const std::string t = Trim(text);
    if (t.empty()) {
        return false;
    }
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size()) {
        return false;
    }
    v = float(d);
    return true;
}

bool ParseWordText(const std::string& text, uint32_t& w) {
    const std::string t = Trim(text);
    if (t.size() < 3 || t.size() > 10 || t[0] != '0' || (t[1] != 'x' && t[1] != 'X')) {
        return false;
    }
    char* end = nullptr;
    const unsigned long v = std::strtoul(t.c_str() + 2, &end, 16);
    if (end != t.c_str() + t.size()) {
        return false;
    }
    w = uint32_t(v);
    return true;
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t i = s.find(sep, start);
        parts.push_back(s.substr(start, i == std::string::npos ? std::string::npos : i - start));
        if (i == std::string::npos) {
            return parts;
        }
        start = i + 1;
    }
}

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

std::string ColorWords(const Color& c) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X (%s, %s, %s)", RenderedByte(c.r),
                  RenderedByte(c.g), RenderedByte(c.b), Number(c.r).c_str(), Number(c.g).c_str(),
                  Number(c.b).c_str());
    return buf;
}

} // namespace

bool IsTimecodeFilter(const SceneFilter& f) {
    return f.classFirst == kTimecodeClassFirst && f.classSecond == kTimecodeClassSecond;
}

std::optional<TimecodeConfig> ReadRecord(const std::vector<uint8_t>& block) {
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

std::string PrefixText(const TimecodeConfig& c) {
    return std::string(c.prefix, strnlen(c.prefix, 255));
}

std::string FaceText(const TimecodeConfig& c) {
    return std::string(c.logFont.lfFaceName, strnlen(c.logFont.lfFaceName, LF_FACESIZE - 1));
}

std::string Printable(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
        const unsigned char lead = byte(i);
        // One UTF-8 character passes when it is well formed and not a control:
        // C0, DEL and C1 (0x9B alone, or as U+009B, starts a terminal sequence).
        const size_t n = lead < 0x80             ? 1
                         : (lead & 0xE0) == 0xC0 ? 2
                         : (lead & 0xF0) == 0xE0 ? 3
                         : (lead & 0xF8) == 0xF0 ? 4
                                                 : 0;
        uint32_t cp = n == 1 ? lead : n == 2 ? lead & 0x1Fu : n == 3 ? lead & 0x0Fu : lead & 0x07u;
        bool valid = n > 0 && i + n <= s.size();
        for (size_t k = 1; valid && k < n; ++k) {
            valid = (byte(i + k) & 0xC0) == 0x80;
            cp = cp << 6 | (byte(i + k) & 0x3Fu);
        }
        static const uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && cp >= shortest[n] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        const bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
        if (valid && !control) {
            out.append(s, i, n);
            i += n;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", lead);
            out += buf;
            ++i;
        }
    }
    return out;
}

unsigned RenderedByte(float f) {
    // As the filter reduces a colour: f x 65535 truncated to 32 bits, no clamp.
    const double v = double(f) * 65535.0;
    if (!(v > -2147483649.0 && v < 2147483648.0)) {
        return 0;
    }
    return (uint32_t(int32_t(v)) >> 8) & 0xFF;
}

uint32_t PackedChannelBits(unsigned k) {
    const float scale = std::bit_cast<float>(kInverse65535Bits);
    return std::bit_cast<uint32_t>(float(((k & 0xFF) << 8) | 0xFF) * scale);
}

bool ParseColor(const std::string& text, PackedRGB& packed, std::string& error) {
    const std::string t = Trim(text);
    if (t.size() == 7 && t[0] == '#') {
        char* end = nullptr;
        const unsigned long v = std::strtoul(t.c_str() + 1, &end, 16);
        if (end == t.c_str() + 7) {
            packed = PackedRGB(((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16));
            return true;
        }
    }
    const auto parts = Split(t, ',');
    if (parts.size() == 3) {
        unsigned bytes[3];
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            char* end = nullptr;
            const std::string p = Trim(parts[i]);
            const long v = std::strtol(p.c_str(), &end, 10);
            ok = !p.empty() && end == p.c_str() + p.size() && v >= 0 && v <= 255;
            bytes[i] = unsigned(v);
        }
        if (ok) {
            packed = PackedRGB(bytes[0] | bytes[1] << 8 | bytes[2] << 16);
            return true;
        }
    }
    error = "\"" + text + "\" is not a colour; write #RRGGBB or R,G,B with bytes 0-255";
    return false;
}

const std::vector<TrackInfo>& TimecodeTracks() {
    static const std::vector<TrackInfo> tracks = {
        {"X", "x", 1, 16, "float"},
        {"Y", "y", 2, 32, "float"},
        {"Text Color", "text-color", 3, 48, "color"},
        {"Back Color", "back-color", 4, 64, "color"},
        {"Size", "size", 5, 80, "float"},
        {"Value", "value", 6, 96, "float"},
    };
    return tracks;
}

const TrackInfo* FindTrackInfo(const std::string& nameOrAlias) {
    for (const TrackInfo& t : TimecodeTracks()) {
        if (nameOrAlias == t.name || nameOrAlias == t.alias) {
            return &t;
        }
    }
    return nullptr;
}

bool ParseTrackValue(const TrackInfo& track, const std::string& text, std::vector<uint32_t>& bits,
                     std::string& error) {
    const bool color = std::strcmp(track.kind, "color") == 0;
    const size_t width = color ? 3 : 1;
    bits.clear();
    if (text.rfind("bits:", 0) == 0) {
        const auto parts = Split(text.substr(5), ',');
        for (const std::string& p : parts) {
            uint32_t w;
            if (!ParseWordText(p, w)) {
                error = "\"" + p + "\" is not a 32-bit word written as hex, such as 0x7FC00001";
                return false;
            }
            bits.push_back(w);
        }
        if (bits.size() != width) {
            error = std::string("the track \"") + track.name + "\" takes " +
                    (color ? "three words (red, green, blue)" : "one word");
            return false;
        }
        return true;
    }
    if (color) {
        PackedRGB packed;
        if (!ParseColor(text, packed, error)) {
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            bits.push_back(PackedChannelBits((packed >> (8 * i)) & 0xFF));
        }
        return true;
    }
    if (track.idFirst == 1 || track.idFirst == 2) {
        // Pixels: the integer's four bytes are what the track holds.
        const std::string t = Trim(text);
        char* end = nullptr;
        const long long v = std::strtoll(t.c_str(), &end, 10);
        if (t.empty() || end != t.c_str() + t.size() || v < INT32_MIN || v > INT32_MAX) {
            error = "\"" + text + "\" is not a whole number of pixels";
            return false;
        }
        bits.push_back(uint32_t(int32_t(v)));
        return true;
    }
    float f;
    if (!ParseFloatText(text, f)) {
        error = "\"" + text + "\" is not a number";
        return false;
    }
    bits.push_back(std::bit_cast<uint32_t>(f));
    return true;
}

std::string ShowTrackValue(const TrackInfo* track, const std::vector<uint32_t>& bits) {
    if (bits.size() == 3) {
        return ColorWords(Color(std::bit_cast<float>(bits[0]), std::bit_cast<float>(bits[1]),
                                std::bit_cast<float>(bits[2])));
    }
    if (bits.size() != 1) {
        return "?";
    }
    if (track != nullptr && (track->idFirst == 1 || track->idFirst == 2)) {
        return std::to_string(int32_t(bits[0])) + " px";
    }
    return Number(std::bit_cast<float>(bits[0]));
}

void SetAnimated(SceneFilter& f, TimecodeConfig& c, const TrackInfo& info,
                 const std::vector<uint32_t>& bits, int32_t currentTime) {
    const auto asFloat = [&](size_t i) { return std::bit_cast<float>(bits[i]); };
    switch (info.idFirst) {
    case 1:
        c.posX = LONG(int32_t(bits[0]));
        break;
    case 2:
        c.posY = LONG(int32_t(bits[0]));
        break;
    case 3:
    case 4: {
        // The record keeps the host colour of the bytes a frame will show, the
        // form from which the filter seeds a new track without a step.
        const Color shown(PackedRGB(RenderedByte(asFloat(0)) | RenderedByte(asFloat(1)) << 8 |
                                    RenderedByte(asFloat(2)) << 16));
        (info.idFirst == 3 ? c.textColor : c.backColor) = shown;
        break;
    }
    case 5:
        c.fontSize = asFloat(0);
        break;
    case 6:
        c.value = asFloat(0);
        break;
    }
    SceneTrack* t = f.FindTrack(info.name);
    if (t == nullptr) {
        return; // the filter makes the track from the record when it first needs it
    }
    if (t->keys.empty()) {
        t->valueBits = bits;
        return;
    }
    const auto at = std::lower_bound(t->keys.begin(), t->keys.end(), currentTime,
                                     [](const SceneKey& k, int32_t time) { return k.time < time; });
    if (at != t->keys.end() && at->time == currentTime) {
        at->bits = bits;
    } else {
        t->keys.insert(at, SceneKey{currentTime, bits, "linear"});
    }
}

std::string DescribeScene(const Scene& s) {
    std::ostringstream o;
    const int tpf = 4800 / s.frameRate;
    o << "Scene: " << s.frameRate << " frames a second (" << tpf << " ticks a frame), frames "
      << s.firstFrame << " to " << s.lastFrame << ", current frame " << s.currentFrame << "\n";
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
            char tc[96];
            std::snprintf(tc, sizeof tc, "%02d:%02d:%02d:%02d", int(c.startHours),
                          int(c.startMinutes), int(c.startSeconds), int(c.startFrames));
            o << "  start:       " << tc << " at " << c.framesPerSecond << " frames a second\n";
            o << "  prefix:      \"" << Printable(PrefixText(c)) << "\""
              << (strnlen(c.prefix, sizeof c.prefix) == sizeof c.prefix
                      ? " (the block has no terminator; shown up to 255 characters)"
                      : "")
              << "\n";
            o << "  value:       " << Number(c.value) << "\n";
            o << "  position:    " << c.posX << ", " << c.posY << " px\n";
            o << "  size:        " << Number(c.fontSize) << "\n";
            o << "  text colour: " << ColorWords(c.textColor) << "\n";
            o << "  back colour: " << ColorWords(c.backColor) << "\n";
            o << "  background:  " << (c.useBackground ? "box drawn" : "no box") << "\n";
            o << "  font:        \"" << Printable(FaceText(c)) << "\", weight "
              << c.logFont.lfWeight << (c.logFont.lfItalic ? ", italic" : "") << "\n";
        }
        for (const SceneTrack& t : f.tracks) {
            const TrackInfo* info = IsTimecodeFilter(f) ? FindTrackInfo(t.name) : nullptr;
            o << "  track \"" << Printable(t.name) << "\" (" << t.idFirst << ", " << t.idSecond
              << "), " << t.kind << ": ";
            if (t.keys.empty()) {
                o << ShowTrackValue(info, t.valueBits) << ", no keys\n";
                continue;
            }
            o << t.keys.size() << (t.keys.size() == 1 ? " key\n" : " keys\n");
            for (const SceneKey& k : t.keys) {
                char frame[64];
                if (k.time % tpf == 0) {
                    std::snprintf(frame, sizeof frame, "frame %d", k.time / tpf);
                } else {
                    std::snprintf(frame, sizeof frame, "frame %.3f", double(k.time) / tpf);
                }
                o << "    " << frame << ": " << ShowTrackValue(info, k.bits) << ", "
                  << k.interpolation << "\n";
            }
        }
    }
    if (s.filters.empty()) {
        o << "No filters: frames pass through unchanged.\n";
    }
    return o.str();
}

} // namespace tempomark
