// The kernel's resource lookup, for the other layers of the subset (the dialog
// manager reads templates and bitmaps through it).
#pragma once

#include <windows.h>

#include <vector>

#include <tempowin/resources.h>

namespace tempowin {

// The resources compiled into a module (null: the main program); null with
// the last error set when the module is unknown or carries none.
const std::vector<ResourceEntry>* ModuleResources(HMODULE module);
const ResourceEntry* FindModuleResource(HMODULE module, LPCSTR name, LPCSTR type);

} // namespace tempowin
