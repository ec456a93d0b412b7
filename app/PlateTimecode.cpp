#include "app/PlateTimecode.h"

#include "app/FrameTime.h"
#include "app/MovieTimecode.h"
#include "app/TextParsers.h"

#include <cmath>
#include <cstdio>

namespace tempomark {

namespace {

// Two binary-coded decimal digits; the units in the low four bits.
int Bcd(unsigned bits) {
    return int((bits >> 4) * 10 + (bits & 0xF));
}

} // namespace

long long TimecodeFrames(int hours, int minutes, int seconds, int frames, int rate) {
    return ((long long)hours * 3600 + (long long)minutes * 60 + seconds) * rate + frames;
}

std::optional<PlateTimecode> ImageTimecode(const OIIO::ImageSpec& header, int rate) {
    const OIIO::ParamValue* p = header.find_attribute("smpte:TimeCode");
    if (p == nullptr || p->type().basetype != OIIO::TypeDesc::UINT ||
        p->type().numelements() * p->type().aggregate < 1) {
        return std::nullopt;
    }
    // SMPTE 12M packing, as OpenEXR and DPX hold it: frames, seconds, minutes
    // and hours in BCD from the low byte up, with flags in the spare bits.
    const unsigned word = static_cast<const unsigned*>(p->data())[0];
    PlateTimecode tc;
    const int frames = Bcd(word & 0x3F), seconds = Bcd((word >> 8) & 0x7F),
              minutes = Bcd((word >> 16) & 0x7F), hours = Bcd((word >> 24) & 0x3F);
    tc.dropFrame = (word & 0x40) != 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d%c%02d", hours, minutes, seconds,
                  tc.dropFrame ? ';' : ':', frames);
    tc.text = text;
    tc.rate = rate;
    tc.firstFrame = rate > 0 ? TimecodeFrames(hours, minutes, seconds, frames, rate) : 0;
    return tc;
}

bool ImageRate(const OIIO::ImageSpec& header, long long& num, long long& den) {
    if (const OIIO::ParamValue* p = header.find_attribute("FramesPerSecond");
        p != nullptr && p->type() == OIIO::TypeRational) {
        const int* r = static_cast<const int*>(p->data());
        if (r[0] > 0 && r[1] > 0 && NominalRate(r[0], r[1]) > 0) {
            num = r[0];
            den = r[1];
            return true;
        }
    }
    for (const char* name : {"dpx:FrameRate", "dpx:TemporalFrameRate"}) {
        const float rate = header.get_float_attribute(name, 0.0f);
        char text[32];
        // DPX keeps a float: 23.976 for 24000/1001; read it as it would be typed.
        std::snprintf(text, sizeof text, "%.3f", double(rate));
        if (std::isfinite(rate) && rate > 0 && ParseFrameRate(text, num, den) &&
            NominalRate(num, den) > 0) {
            return true;
        }
    }
    return false;
}

} // namespace tempomark
