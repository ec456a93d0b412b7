// The system colours, the classic scheme, and their brushes.
#include "user/SysColor.h"

#include "gdi/Objects.h"

#include <array>

namespace tempowin::user {

namespace {

constexpr int kSysColorCount = COLOR_MENUBAR + 1;

// The classic scheme.
constexpr std::array<COLORREF, kSysColorCount> kSysColors = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(0, 128, 128),   // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(192, 192, 192), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_3DFACE
    RGB(128, 128, 128), // COLOR_3DSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(192, 192, 192), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_3DHILIGHT
    RGB(0, 0, 0),       // COLOR_3DDKSHADOW
    RGB(223, 223, 223), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(192, 192, 192), // 25, unused
    RGB(0, 0, 255),     // COLOR_HOTLIGHT
    RGB(16, 132, 208),  // COLOR_GRADIENTACTIVECAPTION
    RGB(181, 181, 181), // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 0, 128),     // COLOR_MENUHILIGHT
    RGB(192, 192, 192), // COLOR_MENUBAR
};

const std::array<HBRUSH, kSysColorCount>& SysBrushes() {
    static const std::array<HBRUSH, kSysColorCount> brushes = [] {
        std::array<HBRUSH, kSysColorCount> b{};
        for (int i = 0; i < kSysColorCount; ++i) {
            b[size_t(i)] = gdi::CreatePermanentBrush(kSysColors[size_t(i)]);
        }
        return b;
    }();
    return brushes;
}

} // namespace

// A brush argument may name a system colour as its index plus one.
HBRUSH RealBrush(HBRUSH brush) {
    const auto value = reinterpret_cast<ULONG_PTR>(brush);
    if (value >= 1 && value <= ULONG_PTR(kSysColorCount)) {
        return GetSysColorBrush(int(value - 1));
    }
    return brush;
}

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" DWORD WINAPI GetSysColor(int index) {
    if (index < 0 || index >= kSysColorCount) {
        return 0;
    }
    return kSysColors[size_t(index)];
}

extern "C" HBRUSH WINAPI GetSysColorBrush(int index) {
    if (index < 0 || index >= kSysColorCount) {
        return nullptr;
    }
    return SysBrushes()[size_t(index)];
}
