// Keys as the display reports them (USB HID usages, which SDL names its
// scancodes after) turned into the virtual-key codes and PC scan codes a
// Windows keyboard driver reports. Positional: the key where 'A' sits on a
// US keyboard is VK 'A' whatever the layout prints on it.
#pragma once

#include <windows.h>

namespace tempowin::display {

struct WindowsKey {
    UINT virtualKey = 0; // 0: no such key on a PC keyboard
    UINT scanCode = 0;
    bool extended = false;
};

WindowsKey KeyOfUsage(int usage);

} // namespace tempowin::display
