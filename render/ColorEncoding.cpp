/*
 * Converts colours between float channels, packed bytes and 16-bit pixels, by scaling to an
 * integer and then keeping the bits each format needs.
 */
#include "render/ColorEncoding.h"

#include "render/Truncate.h"

#include <bit>

namespace {

uint32_t Scaled65535(float f) {
    return uint32_t(TruncateToInt32(double(f) * 65535.0));
}

uint32_t Rounded255(float f) {
    // Subtracting the negative product adds it to the half, so truncation rounds: 0.25 gives
    // 64.25, then 64.
    return uint32_t(TruncateToInt32(0.5 - double(f) * -255.0));
}

PackedRGB Pack(uint32_t r, uint32_t g, uint32_t b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

// The float nearest 1/65535.
const float kInverse65535 = std::bit_cast<float>(uint32_t(0x37800080));

float Spread(uint32_t byte) {
    // The low byte of ones makes 255 come out as 1.0 and leaves room for rounding, so
    // ColorToPacked truncates back to the same byte.
    return float((byte << 8) | 0xFF) * kInverse65535;
}

} // namespace

PackedRGB ColorToPacked(Color c) {
    return Pack(Scaled65535(c.r) >> 8, Scaled65535(c.g) >> 8, Scaled65535(c.b) >> 8);
}

PackedRGB ColorToPackedRounded(Color c) {
    return Pack(Rounded255(c.r), Rounded255(c.g), Rounded255(c.b));
}

Color PackedToColor(PackedRGB packed) {
    return Color(Spread(packed & 0xFF), Spread((packed >> 8) & 0xFF),
                 Spread((packed >> 16) & 0xFF));
}

BMM_Color_64 ColorToPixel64(Color c) {
    return BMM_Color_64{WORD(Scaled65535(c.r) & 0xFFFF), WORD(Scaled65535(c.g) & 0xFFFF),
                        WORD(Scaled65535(c.b) & 0xFFFF), 0xFFFF};
}

PackedRGB Pixel64ToPacked(BMM_Color_64 p) {
    return Pack(p.r >> 8, p.g >> 8, p.b >> 8);
}
