// The packed DIBs of bitmap resources.
#pragma once

#include <windows.h>

#include <span>

namespace tempowin::user {

// The header and bits of a packed DIB (a bitmap resource), checked to fit.
bool PackedDib(std::span<const BYTE> dib, const BITMAPINFO** info, const void** bits);

} // namespace tempowin::user
