/*
 * Unpacks a colour, red in the low byte, to floats from 0 to 1.
 */
#include "host/Color.h"

Color::Color(PackedRGB packed)
    : r(float(packed & 0xFF) / 255.0f), g(float((packed >> 8) & 0xFF) / 255.0f),
      b(float((packed >> 16) & 0xFF) / 255.0f) {}
