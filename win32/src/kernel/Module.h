// Module lookups shared inside the Win32 subset (resources, dialogs).
#pragma once

#include <windows.h>

#include <string>

namespace tempowin {

// The module whose mapping holds `address`, or null when none does.
HMODULE ModuleOfAddress(const void* address);

// The full path of a mapped module (the main program for null), or "" when
// `module` is not the base of a mapped module.
std::string ModulePath(HMODULE module);

} // namespace tempowin
