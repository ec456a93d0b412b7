// The colour encodings shared by rendering, tracks and the setup dialog.
// None of them clamps: a channel outside 0-1 wraps in the bits kept.
#pragma once

#include "host/Bitmap.h"
#include "host/Color.h"

// Each channel f * 65535 truncated; the byte is bits 8-15 (0.5 -> 127, 1.002 -> 0).
PackedRGB ColorToPacked(Color c);
// Each channel 0.5 - f * -255 truncated; the byte is the low 8 bits (0.5 -> 128).
PackedRGB ColorToPackedRounded(Color c);
// Each byte k becomes ((k << 8) | 0xFF) / 65535 in single precision.
Color PackedToColor(PackedRGB packed);
// Each channel f * 65535 truncated, low 16 bits kept; alpha 0xFFFF.
BMM_Color_64 ColorToPixel64(Color c);
// The high byte of each 16-bit channel; alpha is dropped.
PackedRGB Pixel64ToPacked(BMM_Color_64 p);
