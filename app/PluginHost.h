// The plug-in library as a host sees it: loaded with LoadLibraryA, asked
// through its exports, its filters made through their class descriptors.
#pragma once

#include "host/ImageFilter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ClassDesc;

namespace tempomark {

inline constexpr const char* kPluginFileName = "TEMPOMARK.FLT";

struct PluginClass {
    std::string name, category;
    uint32_t kind = 0;
    uint32_t idFirst = 0, idSecond = 0;
    bool isPublic = false;
    ClassDesc* desc = nullptr;
};

struct FilterDeleter {
    // Through the virtual destructor, so the plug-in frees what it allocated.
    void operator()(ImageFilter* f) const { delete f; }
};
using FilterPtr = std::unique_ptr<ImageFilter, FilterDeleter>;

class PluginHost {
public:
    // Loads the library at path; nothing and the reason when it is missing or
    // is not a plug-in library of this host.
    static std::unique_ptr<PluginHost> Open(const std::string& path, std::string& error);
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    const std::string& Path() const { return path; }
    const std::string& Description() const { return description; }
    uint32_t Version() const { return version; }
    const std::vector<PluginClass>& Classes() const { return classes; }

    // A new filter of the class with this id, checked to be an image filter;
    // null and the reason otherwise. Filters must go before their library does.
    FilterPtr CreateFilter(uint32_t idFirst, uint32_t idSecond, std::string& error) const;

private:
    PluginHost() = default;
    std::string path, description;
    uint32_t version = 0;
    std::vector<PluginClass> classes;
    void* module = nullptr;
};

// Where the plug-in is: the path given (option or TEMPOMARK_PLUGIN), else the
// library folder beside the program (../lib), else the program's own folder.
std::string FindPlugin(const std::string& given, std::string& error);

} // namespace tempomark
