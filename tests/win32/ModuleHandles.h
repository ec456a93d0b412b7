// Module handles for tests: a module handle is the load base of the object.
#pragma once

#include <windows.h>

#include <dlfcn.h>
#include <link.h>

namespace testing_support {

inline HMODULE MainProgramHandle() {
    uintptr_t base = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            *static_cast<uintptr_t*>(data) = info->dlpi_addr;
            return 1; // the first object is the main program
        },
        &base);
    return reinterpret_cast<HMODULE>(base);
}

// The load base of a dlopen()ed library.
inline HMODULE HandleOf(void* library) {
    link_map* map = nullptr;
    if (library == nullptr || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0) {
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(map->l_addr);
}

} // namespace testing_support
