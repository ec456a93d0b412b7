/*
 * Settles which plug-in file to load: the caller's path, then the environment's, and only when
 * both are empty the places around the program. A named path that does not exist is an error, with
 * no fall back to the search.
 */
#include "app/PluginHost.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace tempomark {

namespace fs = std::filesystem;

std::string FindPlugin(const std::string& given, std::string& error) {
    std::string path = given;
    if (path.empty()) {
        if (const char* env = std::getenv("TEMPOMARK_PLUGIN"); env != nullptr && *env != '\0') {
            path = env;
        }
    }
    // Passing ec makes the filesystem calls report failure instead of throwing.
    std::error_code ec;
    if (!path.empty()) {
        if (fs::is_directory(path, ec)) {
            path = (fs::path(path) / kPluginFileName).string();
        }
        if (!fs::exists(path, ec)) {
            error = "the plug-in \"" + path + "\" does not exist";
            return "";
        }
        return path;
    }
    // If this link cannot be read, the candidate list stays empty and the search fails.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    std::vector<fs::path> candidates;
    if (!ec) {
        const fs::path dir = self.parent_path();
        candidates = {dir / ".." / "lib" / kPluginFileName, dir / kPluginFileName,
                      dir / ".." / "plugin" / kPluginFileName};
#ifdef TEMPOMARK_BUILD_PLUGIN
        candidates.push_back(TEMPOMARK_BUILD_PLUGIN);
#endif
    }
    std::string tried;
    for (const fs::path& c : candidates) {
        if (fs::exists(c, ec)) {
            // Normalized by text alone: /opt/t/bin/../lib becomes /opt/t/lib.
            return c.lexically_normal().string();
        }
        tried += "\n  " + c.lexically_normal().string();
    }
    error = std::string("cannot find the plug-in ") + kPluginFileName +
            "; give its place with --plugin or TEMPOMARK_PLUGIN. Looked in:" + tried;
    return "";
}

} // namespace tempomark
