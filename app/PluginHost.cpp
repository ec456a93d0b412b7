/*
 * Loads a plug-in library, reads its class list through its exports and makes filters from those
 * classes. Open refuses a library that lacks one of the four exports, then copies what each
 * descriptor says into a list. CreateFilter searches that list by id and asks the matching
 * descriptor for an object. The library stays loaded until the host is destroyed.
 */
#include "app/PluginHost.h"

#include "host/ClassDesc.h"

#include <tempohost/PluginExports.h>
#include <tempowin/module.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace tempomark {

namespace {

// Plug-in texts are fixed buffers of 256; read no further whatever they hold.
std::string Text(const char* s) {
    return s == nullptr ? std::string() : std::string(s, strnlen(s, 255));
}

// Call this straight after the failed load: GetLastError holds only the thread's latest code.
std::string LoadError() {
    const std::string why = TempoLastLoadError();
    return why.empty() ? "Win32 error " + std::to_string(GetLastError()) : why;
}

} // namespace

std::unique_ptr<PluginHost> PluginHost::Open(const std::string& p, std::string& error) {
    // The constructor is private, so std::make_unique cannot be used.
    std::unique_ptr<PluginHost> host(new PluginHost());
    host->path = p;
    HMODULE module = LoadLibraryA(p.c_str());
    if (module == NULL) {
        error = "cannot load the plug-in \"" + p + "\": " + LoadError();
        return nullptr;
    }
    // Stored before the checks below, so that each early return unloads the library through the
    // destructor.
    host->module = module;
    const auto description = ExportOf<LibDescriptionFn>(module, "LibDescription");
    const auto count = ExportOf<LibNumberClassesFn>(module, "LibNumberClasses");
    const auto classDesc = ExportOf<LibClassDescFn>(module, "LibClassDesc");
    const auto version = ExportOf<LibVersionFn>(module, "LibVersion");
    if (description == nullptr || count == nullptr || classDesc == nullptr || version == nullptr) {
        error = "\"" + p + "\" is not a plug-in library: it lacks " +
                (description == nullptr ? "LibDescription"
                 : count == nullptr     ? "LibNumberClasses"
                 : classDesc == nullptr ? "LibClassDesc"
                                        : "LibVersion");
        return nullptr;
    }
    host->description = Text(description());
    host->version = version();
    const int n = count();
    // Zero is accepted and gives a host with no classes.
    if (n < 0 || n > 1000) {
        error = "\"" + p + "\" reports " + std::to_string(n) + " classes";
        return nullptr;
    }
    for (int i = 0; i < n; ++i) {
        ClassDesc* d = classDesc(i);
        // A skipped entry shifts those after it, so a position in classes need not be the
        // plug-in's own index.
        if (d == nullptr) {
            continue;
        }
        PluginClass c;
        // Borrowed: the texts are copied, but this pointer is of no use once the library is
        // unloaded.
        c.desc = d;
        c.name = Text(d->ClassName());
        c.category = Text(d->Category());
        c.kind = d->SuperClassID();
        const ClassId id = d->ClassID();
        c.idFirst = id.partA;
        c.idSecond = id.partB;
        c.isPublic = d->IsPublic() != 0;
        host->classes.push_back(std::move(c));
    }
    return host;
}

PluginHost::~PluginHost() {
    if (module != nullptr) {
        FreeLibrary(static_cast<HMODULE>(module));
    }
}

FilterPtr PluginHost::CreateFilter(uint32_t idFirst, uint32_t idSecond, std::string& error) const {
    for (const PluginClass& c : classes) {
        // Both halves must match; with duplicate ids the first class listed wins.
        if (c.idFirst != idFirst || c.idSecond != idSecond) {
            continue;
        }
        if (c.kind != kImageFilterKind) {
            error = "the class \"" + c.name + "\" is not an image filter (kind " +
                    std::to_string(c.kind) + ")";
            return nullptr;
        }
        void* object = c.desc->Create(FALSE);
        if (object == nullptr) {
            error = "the class \"" + c.name + "\" made no filter";
            return nullptr;
        }
        // A static_cast from void* checks nothing, so the cast rests on the kind test above.
        return FilterPtr(static_cast<ImageFilter*>(object));
    }
    char id[64];
    // Ids 0x1A and 2 give "(0x0000001A, 0x00000002)", 24 characters.
    std::snprintf(id, sizeof id, "(0x%08X, 0x%08X)", idFirst, idSecond);
    error = std::string("the plug-in \"") + path + "\" has no class " + id;
    return nullptr;
}

} // namespace tempomark
