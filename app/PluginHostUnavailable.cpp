// Stand-in while the plug-in loader's platform parts are not built.
#include "app/PluginHost.h"

namespace tempomark {

std::unique_ptr<PluginHost> PluginHost::Open(const std::string& p, std::string& error) {
    error = "cannot load the plug-in \"" + p + "\": this build has no plug-in loader";
    return nullptr;
}

PluginHost::~PluginHost() = default;

FilterPtr PluginHost::CreateFilter(uint32_t, uint32_t, std::string& error) const {
    error = "no plug-in loaded";
    return nullptr;
}

} // namespace tempomark
