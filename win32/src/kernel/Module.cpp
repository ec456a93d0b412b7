// Modules over the dynamic loader. A module handle is the address at which the
// module is mapped (its ELF header, as a Windows handle points at the image's
// own header), so a handle can be compared with addresses inside the module.
#include "kernel/Module.h"

#include <tempowin/module.h>

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

typedef BOOL(WINAPI* EntryPoint)(HINSTANCE, DWORD, LPVOID);

// A module loaded through LoadLibraryA.
struct LoadedModule {
    void* library;       // the table's one reference with the dynamic loader
    EntryPoint entry;    // null when the module has no DllMain
    unsigned references; // LoadLibraryA calls not yet matched by FreeLibrary
};

// The loader lock, held while the table changes and while entry points run.
// Recursive, because an entry point may load or free other modules. Neither
// it nor the table is ever destroyed: modules may be freed during exit.
std::recursive_mutex& LoaderLock() {
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

std::map<HMODULE, LoadedModule>& LoadedModules() {
    static auto* table = new std::map<HMODULE, LoadedModule>;
    return *table;
}

thread_local std::string lastLoadError;

void Fail(DWORD error, std::string reason) {
    lastLoadError = std::move(reason);
    SetLastError(error);
}

std::string LoaderMessage(const char* fallback) {
    const char* text = dlerror();
    return text != nullptr ? text : fallback;
}

HMODULE BaseOf(const void* address) {
    Dl_info info;
    if (address == nullptr || dladdr(address, &info) == 0) {
        return NULL;
    }
    return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE BaseOfLibrary(void* library) {
    struct link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
        return NULL;
    }
    const HMODULE base = BaseOf(map->l_ld);
    return base != NULL ? base : reinterpret_cast<HMODULE>(map->l_addr);
}

std::string MainProgramPath() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 && size_t(length) < sizeof path ? std::string(path, size_t(length))
                                                      : std::string();
}

HMODULE MainProgram() {
    static const HMODULE main = [] {
        void* self = dlopen(nullptr, RTLD_LAZY);
        const HMODULE base = self != nullptr ? BaseOfLibrary(self) : NULL;
        if (self != nullptr) {
            dlclose(self);
        }
        return base;
    }();
    return main;
}

std::string FullPath(const std::string& name) {
    char resolved[PATH_MAX];
    return realpath(name.c_str(), resolved) != nullptr ? std::string(resolved) : name;
}

struct MappedObject {
    HMODULE base;
    std::string name; // as the dynamic loader knows it; empty for the main program
    std::string path; // full path
};

// Every object mapped into the process, the main program first.
std::vector<MappedObject> MappedObjects() {
    struct Found {
        const void* firstSegment;
        std::string name;
    };
    std::vector<Found> found;
    // Only collect here: the iteration holds a loader lock that dladdr and
    // realpath must not be called under.
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* data) -> int {
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type == PT_LOAD) {
                    const auto address = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
                    static_cast<std::vector<Found>*>(data)->push_back(
                        {reinterpret_cast<const void*>(address),
                         info->dlpi_name != nullptr ? info->dlpi_name : ""});
                    break;
                }
            }
            return 0;
        },
        &found);
    std::vector<MappedObject> objects;
    for (const Found& f : found) {
        const HMODULE base = BaseOf(f.firstSegment);
        if (base != NULL) {
            objects.push_back(
                {base, f.name, f.name.empty() ? MainProgramPath() : FullPath(f.name)});
        }
    }
    return objects;
}

// A symbol that the module itself defines: the dynamic loader would also
// answer with the module's dependencies' symbols, which Windows never does.
void* OwnSymbol(void* library, HMODULE module, const char* name, std::string* reason) {
    dlerror();
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        *reason = LoaderMessage("symbol not found");
        return nullptr;
    }
    if (BaseOf(symbol) != module) {
        *reason = std::string(name) + " is not an export of this module";
        return nullptr;
    }
    return symbol;
}

std::string ProgramDirectory() {
    const std::string path = MainProgramPath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Finds a module as LoadLibraryA does: a bare name means a module already
// loaded under that name, then one in the program's own folder, then the
// loader's search path; a name with a folder means that file.
void* OpenLibrary(const char* name, std::string* reason) {
    const int mode = RTLD_NOW | RTLD_LOCAL;
    dlerror();
    if (strchr(name, '/') == nullptr) {
        if (void* library = dlopen(name, mode | RTLD_NOLOAD)) {
            return library;
        }
        const std::string folder = ProgramDirectory();
        const std::string beside = folder + "/" + name;
        if (!folder.empty() && access(beside.c_str(), F_OK) == 0) {
            void* library = dlopen(beside.c_str(), mode);
            if (library == nullptr) {
                *reason = LoaderMessage("cannot load the module");
            }
            return library;
        }
    }
    void* library = dlopen(name, mode);
    if (library == nullptr) {
        *reason = LoaderMessage("cannot load the module");
    }
    return library;
}

// A file that exists but is no ELF object at all; any other failure to load
// (a missing file, a missing dependency) is a module not found, as on Windows.
bool IsForeignFile(const char* name) {
    if (strchr(name, '/') == nullptr) {
        return false; // searched for, not opened as given
    }
    FILE* file = fopen(name, "rb");
    if (file == nullptr) {
        return false;
    }
    char magic[4] = {};
    const size_t got = fread(magic, 1, sizeof magic, file);
    fclose(file);
    return got != sizeof magic || memcmp(magic, ELFMAG, SELFMAG) != 0;
}

bool NameMatches(const char* name, const MappedObject& object) {
    if (strchr(name, '/') != nullptr) {
        return FullPath(name) == object.path;
    }
    const size_t slash = object.path.rfind('/');
    const std::string file =
        slash == std::string::npos ? object.path : object.path.substr(slash + 1);
    return strcasecmp(name, file.c_str()) == 0;
}

} // namespace

namespace tempowin {

HMODULE ModuleOfAddress(const void* address) {
    return BaseOf(address);
}

std::string ModulePath(HMODULE module) {
    if (module == NULL || module == MainProgram()) {
        return MainProgramPath();
    }
    for (const MappedObject& object : MappedObjects()) {
        if (object.base == module) {
            return object.path;
        }
    }
    return std::string();
}

} // namespace tempowin

extern "C" const char* TempoLastLoadError(void) {
    return lastLoadError.c_str();
}

extern "C" HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
    if (fileName == nullptr || *fileName == '\0') {
        Fail(ERROR_INVALID_PARAMETER, "LoadLibraryA: no file name given");
        return NULL;
    }
    std::lock_guard<std::recursive_mutex> lock(LoaderLock());
    std::string reason;
    void* library = OpenLibrary(fileName, &reason);
    if (library == nullptr) {
        Fail(IsForeignFile(fileName) ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND, reason);
        return NULL;
    }
    const HMODULE module = BaseOfLibrary(library);
    if (module == NULL) {
        dlclose(library);
        Fail(ERROR_MOD_NOT_FOUND,
             std::string(fileName) + ": cannot find where the module is mapped");
        return NULL;
    }
    auto& loaded = LoadedModules();
    if (auto found = loaded.find(module); found != loaded.end()) {
        ++found->second.references;
        dlclose(library); // the table keeps a single reference of its own
        return module;
    }
    std::string noEntry;
    const auto entry =
        reinterpret_cast<EntryPoint>(OwnSymbol(library, module, "DllMain", &noEntry));
    loaded[module] = LoadedModule{library, entry, 1};
    if (entry != nullptr && !entry(module, DLL_PROCESS_ATTACH, NULL)) {
        // As on Windows, a refused attach is followed at once by the detach,
        // and the module goes away.
        entry(module, DLL_PROCESS_DETACH, NULL);
        loaded.erase(module);
        dlclose(library);
        Fail(ERROR_DLL_INIT_FAILED, std::string(fileName) + ": DllMain refused the process attach");
        return NULL;
    }
    return module;
}

extern "C" BOOL WINAPI FreeLibrary(HMODULE module) {
    std::lock_guard<std::recursive_mutex> lock(LoaderLock());
    auto& loaded = LoadedModules();
    const auto found = loaded.find(module);
    if (found == loaded.end()) {
        Fail(ERROR_INVALID_HANDLE,
             "FreeLibrary: the handle is not a module loaded by LoadLibraryA");
        return FALSE;
    }
    if (--found->second.references > 0) {
        return TRUE;
    }
    const LoadedModule gone = found->second;
    if (gone.entry != nullptr) {
        gone.entry(module, DLL_PROCESS_DETACH, NULL);
    }
    loaded.erase(module); // by key: the entry point may have changed the table
    dlclose(gone.library);
    return TRUE;
}

extern "C" FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
    if (procName == nullptr || (reinterpret_cast<uintptr_t>(procName) >> 16) == 0) {
        // Ordinals live only in a Windows build's export table.
        Fail(ERROR_PROC_NOT_FOUND, "GetProcAddress: exports are found by name only");
        return NULL;
    }
    std::lock_guard<std::recursive_mutex> lock(LoaderLock());
    if (module == NULL) {
        module = MainProgram();
    }
    void* library = nullptr;
    bool borrowed = false;
    auto& loaded = LoadedModules();
    if (auto found = loaded.find(module); found != loaded.end()) {
        library = found->second.library;
    } else if (module == MainProgram()) {
        library = dlopen(nullptr, RTLD_LAZY);
        borrowed = true;
    } else {
        for (const MappedObject& object : MappedObjects()) {
            if (object.base == module) {
                library = dlopen(object.name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
                borrowed = true;
                break;
            }
        }
    }
    if (library == nullptr) {
        Fail(ERROR_MOD_NOT_FOUND, "GetProcAddress: no module is mapped at that handle");
        return NULL;
    }
    std::string reason;
    void* symbol = OwnSymbol(library, module, procName, &reason);
    if (borrowed) {
        dlclose(library);
    }
    if (symbol == nullptr) {
        Fail(ERROR_PROC_NOT_FOUND, reason);
        return NULL;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

extern "C" HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    if (moduleName == nullptr) {
        return MainProgram();
    }
    for (const MappedObject& object : MappedObjects()) {
        if (NameMatches(moduleName, object)) {
            return object.base;
        }
    }
    Fail(ERROR_MOD_NOT_FOUND,
         std::string("GetModuleHandleA: no module ") + moduleName + " is loaded");
    return NULL;
}

extern "C" BOOL WINAPI GetModuleHandleExA(DWORD flags, LPCSTR moduleName, HMODULE* module) {
    if (module == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!(flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) {
        *module = GetModuleHandleA(moduleName);
        return *module != NULL;
    }
    *module = tempowin::ModuleOfAddress(moduleName);
    if (*module == NULL) {
        Fail(ERROR_MOD_NOT_FOUND, "GetModuleHandleExA: no module holds that address");
        return FALSE;
    }
    return TRUE;
}

extern "C" DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    const std::string path = tempowin::ModulePath(module);
    if (path.empty()) {
        Fail(ERROR_MOD_NOT_FOUND, "GetModuleFileNameA: no module is mapped at that handle");
        return 0;
    }
    if (size == 0 || fileName == nullptr) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() >= size) {
        // Cut and terminated, as Windows does.
        memcpy(fileName, path.data(), size - 1);
        fileName[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    memcpy(fileName, path.c_str(), path.size() + 1);
    return DWORD(path.size());
}
