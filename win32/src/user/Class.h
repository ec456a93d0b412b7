// Window classes: the process's registered classes and the system's own.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace tempowin::user {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    WNDCLASSA info{};
    bool global = false; // CS_GLOBALCLASS or a system class
    bool system = false; // BUTTON, STATIC and the dialog class, which stay registered
};

// The class a window of `instance` gets for this name or atom: the module's
// own first, then a global one. Null when there is none.
std::shared_ptr<WindowClass> FindClass(LPCSTR name, HINSTANCE instance);

} // namespace tempowin::user
