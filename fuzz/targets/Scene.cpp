// A scene file as `tempomark render` reads it: parsed, then bound to filters
// made through TEMPOMARK.FLT (configuration blocks loaded, tracks rebuilt key
// by key) and captured back as a host saves a scene.
//
// Input: the file's bytes.
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzTargets.h"

#include "app/PluginHost.h"
#include "app/Scene.h"
#include "app/SceneBinding.h"

#include <tempohost/Interface.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace fuzz::scene {

namespace {

const tempomark::PluginHost& ThePlugin() {
    static std::unique_ptr<tempomark::PluginHost> plugin = [] {
        std::string error;
        auto p = tempomark::PluginHost::Open(TEMPOMARK_FLT_PATH, error);
        if (!p) {
            std::fprintf(stderr, "fuzz: %s\n", error.c_str());
            std::exit(2);
        }
        return p;
    }();
    return *plugin;
}

} // namespace

int FuzzOne(const uint8_t* data, size_t size) {
    const tempomark::PluginHost& plugin = ThePlugin();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<tempomark::Scene> scene = tempomark::ParseScene(text, "scene", error);
    if (!scene) {
        if (error.empty()) {
            Fail("a scene was refused without a reason");
        }
        return 0;
    }
    // What the reader took, written and read again, is the same scene.
    std::string again;
    const std::optional<tempomark::Scene> reread =
        tempomark::ParseScene(tempomark::SceneToJson(*scene), "written", again);
    if (!reread || !(*reread == *scene)) {
        std::fprintf(stderr, "fuzz: %s\n", again.c_str());
        Fail("a scene did not survive writing and reading again");
    }

    // The host's time as the render command sets it before binding.
    HostInterface* host = GetHostInterface();
    host->SetFrameRate(30);
    host->SetFrameRate(scene->frameRate);
    host->SetTime(TimeValue(uint32_t(host->GetTicksPerFrame()) * uint32_t(scene->currentFrame)));
    std::vector<tempomark::FilterPtr> filters;
    if (tempomark::BindScene(*scene, plugin, filters, error)) {
        for (const tempomark::FilterPtr& filter : filters) {
            tempomark::SceneFilter captured;
            if (!tempomark::CaptureFilter(*filter, captured, error)) {
                Fail("a bound filter could not be captured");
            }
        }
    } else if (error.empty()) {
        Fail("a scene was not bound, without a reason");
    }
    filters.clear();
    host->SetTime(0);
    host->SetFrameRate(30);
    return 0;
}

} // namespace fuzz::scene
