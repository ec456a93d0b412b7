// The small host on our Win32 subset: its extras choose the code page and
// answer modal dialogs, since there is no screen.
#include "winhost/Platform.h"

#include <tempowin/automation.h>
#include <tempowin/codepage.h>
#include <tempowin/module.h>

namespace stamphost {

bool UseCodePage(UINT codePage) {
    return TempoSetACP(codePage) != FALSE;
}

int WithOpenDialog(const std::function<int()>& open, const std::function<void(HWND)>& look) {
    tempowin::ScopedAutomation hook([&](HWND dialog, UINT event) {
        if (event != TEMPO_AUTOMATION_OPENED) {
            return false;
        }
        look(dialog);
        TempoPressKey(dialog, VK_ESCAPE);
        return true;
    });
    return open();
}

std::string LoadFailure() {
    return TempoLastLoadError();
}

} // namespace stamphost
