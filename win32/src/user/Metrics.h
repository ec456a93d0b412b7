// The sizes of the screen and of window frames. There is no display: windows
// are placed on a virtual screen of this size.
#pragma once

namespace tempowin::user {

inline constexpr int kScreenWidth = 1920;
inline constexpr int kScreenHeight = 1080;
inline constexpr int kCaptionHeight = 18;
inline constexpr int kFixedFrame = 3;
inline constexpr int kSizingFrame = 4;
inline constexpr int kScrollBarSize = 16;
// How far apart the two presses of a double click may be, each way.
inline constexpr int kDoubleClickDistance = 4;

} // namespace tempowin::user
