// The host's colour picker, opened by a colour swatch.
#pragma once

#include <windows.h>

#include "host/Color.h"

#include <functional>

namespace hostsdk {

// Red, green and blue (0-255) and hue (0-360), saturation and value (0-100),
// whole numbers as the picker shows them.
struct Rgb {
    int r = 0, g = 0, b = 0;
};
struct Hsv {
    int h = 0, s = 0, v = 0;
};
Hsv HsvOf(const Rgb& c);
Rgb RgbOf(const Hsv& c);
PackedRGB Packed(const Rgb& c);
Rgb Unpacked(PackedRGB c);

// The palette's colours, row by row (kPaletteColumns a row).
inline constexpr int kPaletteColumns = 8;
inline constexpr int kPaletteRows = 6;
PackedRGB PaletteColor(int index);

// Runs the picker, titled `title`, over `owner`, starting from `color`.
// `changed` hears every colour the person makes while it is open. True after
// OK, with the colour chosen in `color`; false after Cancel or the close box
// (`color` untouched), or when the picker cannot be shown.
bool RunColorPicker(HWND owner, const char* title, PackedRGB& color,
                    const std::function<void(PackedRGB)>& changed);

} // namespace hostsdk
