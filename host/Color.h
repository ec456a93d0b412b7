// The host's colour: three floats, nominally 0 to 1.
#pragma once

#include <windows.h>

// Red in bits 0-7, green in 8-15, blue in 16-23, bits 24-31 zero.
typedef DWORD PackedRGB;

class Color {
public:
    float r, g, b;

    Color() : r(0.0f), g(0.0f), b(0.0f) {}
    Color(float red, float green, float blue) : r(red), g(green), b(blue) {}
    // Each byte k becomes k / 255, so rounding to the nearest byte gives k back.
    explicit Color(PackedRGB packed);

    friend bool operator==(const Color&, const Color&) = default;
};
