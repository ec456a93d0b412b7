// The small host on Windows: the C runtime's locale decides lead bytes (GDI
// reads the codes in the code page of the font's character set), and a
// computer-based-training hook sees a modal dialog come up.
#include "winhost/Platform.h"

#include <locale.h>

#include <cstdio>
#include <cstring>

namespace stamphost {

bool UseCodePage(UINT codePage) {
    char locale[16];
    std::snprintf(locale, sizeof locale, ".%u", codePage);
    return setlocale(LC_CTYPE, locale) != NULL;
}

namespace {

const std::function<void(HWND)>* dialogWatcher = nullptr;
HHOOK dialogHook = NULL;

LRESULT CALLBACK WatchActivation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && dialogWatcher != nullptr) {
        HWND window = reinterpret_cast<HWND>(wParam);
        char className[16] = "";
        GetClassNameA(window, className, sizeof className);
        if (std::strcmp(className, "#32770") == 0) {
            const std::function<void(HWND)>* look = dialogWatcher;
            dialogWatcher = nullptr;
            (*look)(window);
            // What Escape sends a dialog.
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    }
    return CallNextHookEx(dialogHook, code, wParam, lParam);
}

} // namespace

int WithOpenDialog(const std::function<int()>& open, const std::function<void(HWND)>& look) {
    dialogWatcher = &look;
    dialogHook = SetWindowsHookExA(WH_CBT, WatchActivation, NULL, GetCurrentThreadId());
    const int result = open();
    if (dialogHook != NULL) {
        UnhookWindowsHookEx(dialogHook);
        dialogHook = NULL;
    }
    dialogWatcher = nullptr;
    return result;
}

std::string LoadFailure() {
    const DWORD error = GetLastError();
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error, 0, text,
                   sizeof text, NULL);
    for (size_t n = std::strlen(text); n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r');) {
        text[--n] = '\0';
    }
    return "Windows error " + std::to_string(error) + (text[0] ? std::string(": ") + text : "");
}

} // namespace stamphost
