// The colour encodings shared by rendering, tracks and the setup dialog, and
// by the host's side where it must show what a frame will stamp. Pure
// functions in this header alone, so that host code includes the plug-in's own
// rule instead of writing it again. None of them clamps: a channel outside
// 0-1 wraps in the bits kept.
#pragma once

#include "host/Bitmap.h"
#include "host/Color.h"
#include "render/Truncate.h"

#include <bit>
#include <cstdint>

namespace color_encoding {

inline uint32_t Scaled65535(float f) {
    return uint32_t(TruncateToInt32(double(f) * 65535.0));
}

inline uint32_t Rounded255(float f) {
    return uint32_t(TruncateToInt32(0.5 - double(f) * -255.0));
}

inline PackedRGB Pack(uint32_t r, uint32_t g, uint32_t b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

// The float nearest 1/65535.
inline constexpr float kInverse65535 = std::bit_cast<float>(uint32_t(0x37800080));

inline float Spread(uint32_t byte) {
    return float((byte << 8) | 0xFF) * kInverse65535;
}

} // namespace color_encoding

// Each channel f * 65535 truncated; the byte is bits 8-15 (0.5 -> 127, 1.002 -> 0).
inline PackedRGB ColorToPacked(Color c) {
    using namespace color_encoding;
    return Pack(Scaled65535(c.r) >> 8, Scaled65535(c.g) >> 8, Scaled65535(c.b) >> 8);
}

// Each channel 0.5 - f * -255 truncated; the byte is the low 8 bits (0.5 -> 128).
inline PackedRGB ColorToPackedRounded(Color c) {
    using namespace color_encoding;
    return Pack(Rounded255(c.r), Rounded255(c.g), Rounded255(c.b));
}

// Each byte k becomes ((k << 8) | 0xFF) / 65535 in single precision.
inline Color PackedToColor(PackedRGB packed) {
    using namespace color_encoding;
    return Color(Spread(packed & 0xFF), Spread((packed >> 8) & 0xFF),
                 Spread((packed >> 16) & 0xFF));
}

// Each channel f * 65535 truncated, low 16 bits kept; alpha 0xFFFF.
inline BMM_Color_64 ColorToPixel64(Color c) {
    using namespace color_encoding;
    return BMM_Color_64{WORD(Scaled65535(c.r) & 0xFFFF), WORD(Scaled65535(c.g) & 0xFFFF),
                        WORD(Scaled65535(c.b) & 0xFFFF), 0xFFFF};
}

// The high byte of each 16-bit channel; alpha is dropped.
inline PackedRGB Pixel64ToPacked(BMM_Color_64 p) {
    using namespace color_encoding;
    return Pack(p.r >> 8, p.g >> 8, p.b >> 8);
}
