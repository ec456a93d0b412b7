// The functions a host finds in a plug-in library by name, as the functions
// they are.
#pragma once

#include <windows.h>

#include <cstring>

class ClassDesc;

typedef const char* (*LibDescriptionFn)();
typedef int (*LibNumberClassesFn)();
typedef ClassDesc* (*LibClassDescFn)(int);
typedef ULONG (*LibVersionFn)();

// An export as the function type the caller knows it by; null when the
// module has no such export. FARPROC is only the loader's generic type.
template <typename Fn> Fn ExportOf(HMODULE module, const char* name) {
    const FARPROC p = GetProcAddress(module, name);
    Fn fn = nullptr;
    static_assert(sizeof fn == sizeof p);
    std::memcpy(&fn, &p, sizeof fn);
    return fn;
}
