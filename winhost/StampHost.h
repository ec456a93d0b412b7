// The plug-in library as the host sees it, and one case rendered through it
// the way tempomark renders a frame.
#pragma once

#include <windows.h>

#include "host/Bitmap.h"
#include "host/ImageFilter.h"
#include "winhost/StampCases.h"

#include <memory>
#include <string>

class ClassDesc;

namespace stamphost {

struct FilterDeleter {
    // Through the virtual destructor, so the plug-in frees what it allocated.
    void operator()(ImageFilter* f) const { delete f; }
};
using FilterPtr = std::unique_ptr<ImageFilter, FilterDeleter>;

class PluginLibrary {
public:
    // Loads the library and finds its time-code filter class; null and the
    // reason when the library or the class is not what the host expects.
    static std::unique_ptr<PluginLibrary> Open(const std::string& path, std::string& error);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const std::string& Description() const { return description; }
    // A new time-code filter; null when the class makes none.
    FilterPtr CreateFilter() const;

private:
    PluginLibrary() = default;
    HMODULE module = nullptr;
    ClassDesc* desc = nullptr;
    std::string description;
};

// Renders one case into a new frame: the filter is made, handed the case's
// record, makes its tracks, gets the case's keys, and renders the job's frame
// at the host time of that frame. Null and the reason when a step fails.
std::unique_ptr<Bitmap> RenderCase(const PluginLibrary& plugin, const StampCase& c,
                                   std::string& error);

// The frame a case starts from: every pixel a different value of the frame's
// own type, HDR values above 1.0 in half and float frames.
std::unique_ptr<BitmapStorage> PatternStorage(const StampCase& c);

} // namespace stamphost
