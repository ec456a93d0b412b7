#include "app/commands/Command.h"

#include "app/TextParsers.h"
#include "host/Interval.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tempomark {

int Complain(int code, const std::string& message) {
    // Paths and names come from users and files: no byte of them reaches the terminal raw.
    std::fprintf(stderr, "tempomark: %s\n", Printable(message).c_str());
    return code;
}

int FinishOutput(int code) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tempomark: cannot write to standard output: %s\n",
                     errno != 0 ? std::strerror(errno) : "write error");
        return code == 0 ? kExitFailed : code;
    }
    return code;
}

std::unique_ptr<PluginHost> LoadPlugin(const GlobalOptions& global, int& code) {
    std::string error;
    const std::string path = FindPlugin(global.pluginPath, error);
    if (path.empty()) {
        code = Complain(kExitPlugin, error);
        return nullptr;
    }
    auto plugin = PluginHost::Open(path, error);
    if (!plugin) {
        code = Complain(kExitPlugin, error);
    }
    return plugin;
}

SceneFilter* PickFilter(Scene& scene, int which, const std::string& path, std::string& error) {
    if (which < 1 || size_t(which) > scene.filters.size()) {
        error = path + ": the scene has " + std::to_string(scene.filters.size()) +
                " filters, not " + std::to_string(which);
        return nullptr;
    }
    return &scene.filters[size_t(which - 1)];
}

void AddFilterOption(CLI::App& command, int& which) {
    command.add_option("--filter", which, "Which filter (1 for the first)")
        ->check(CLI::PositiveNumber);
}

void AddSceneSettingsOptions(CLI::App& command, SceneSettings& s) {
    command.add_option("--rate", s.rate,
                       "Scene frame rate (frames a second; divides " +
                           std::to_string(TICKS_PER_SECOND) + ")");
    command.add_option("--frames", s.frames, "Scene frame range FIRST-LAST (e.g. 1001-1100)");
    command.add_option("--current", s.current,
                       "Current frame (where `set` writes animated values)");
    command.add_option("--input", s.input,
                       "Input pattern (e.g. plates/shot.####.exr); \"\" for synthetic frames");
    command.add_option("--output", s.output, "Output pattern (e.g. out/shot.####.exr)");
    command.add_option("--frame-size", s.frameSize, "Size of synthetic frames: WIDTHxHEIGHT");
}

void AddFilterSettingsOptions(CLI::App& command, FilterSettings& p) {
    command.add_option("--start", p.start, "Start time code HH:MM:SS:FF (e.g. 01:00:00:00)");
    command.add_option("--fps", p.fps, "Frames a second at which the time code counts");
    command.add_option("--mode", p.mode, "What the stamp shows: timecode or value");
    command.add_option("--prefix", p.prefix, "Text before the value (at most 255 characters)");
    command.add_option("--value", p.value, "The number shown in value mode");
    command.add_option("--position", p.position, "Top-left corner of the stamp: X,Y in pixels");
    command.add_option("--size", p.size, "Font height in pixels");
    command.add_option("--text-color", p.textColor, "Text colour: #RRGGBB or R,G,B (0-255)");
    command.add_option("--back-color", p.backColor, "Box colour: #RRGGBB or R,G,B (0-255)");
    command.add_option("--box", p.box, "Draw the box behind the text: on or off");
    command.add_option("--font", p.font, "Font face (e.g. Arial; at most 31 characters)");
    command.add_option(
        "--weight", p.weight,
        "Font weight: 1-1000, or thin, light, normal, medium, semibold, bold, black");
    command.add_option("--italic", p.italic, "Italic: on or off");
}

} // namespace tempomark
