/*
 * Holds the steps that the commands share: loading the plug-in, choosing a filter, reporting
 * errors and edits, and declaring common options. Failures come back as a null pointer or an exit
 * code, with the message either printed through Complain or handed to the caller in a string.
 * Results go to standard output, while errors and notes go to standard error, so piped output
 * stays free of them.
 */
#include "app/commands/Command.h"

#include "app/SceneWarnings.h"
#include "app/TextParsers.h"
#include "app/TimecodeRecord.h"

#include "host/Interval.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tempomark {

// An empty path stays empty instead of becoming the current directory. The file need not exist: in
// /work, "a/../b.exr" gives "/work/b.exr". Dots are removed by text alone, without following
// symbolic links, and if the current directory cannot be read the path is only tidied.
std::string AbsolutePath(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    return (ec ? std::filesystem::path(path) : p).lexically_normal().string();
}

// Hands the code back so that a caller can print and leave in one statement.
int Complain(int code, const std::string& message) {
    // Paths and names come from users and files: no byte of them reaches the terminal raw.
    std::fprintf(stderr, "tempomark: %s\n", Printable(message).c_str());
    return code;
}

// Call it after the last print, since later output would go unchecked. An earlier failure keeps
// its own code; only a 0 is turned into kExitFailed.
int FinishOutput(int code) {
    // Cleared so that an old, unrelated error is not blamed. The flush can succeed although an
    // earlier write failed; ferror still reports that, and with errno at 0 the text is "write
    // error".
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tempomark: cannot write to standard output: %s\n",
                     errno != 0 ? std::strerror(errno) : "write error");
        return code == 0 ? kExitFailed : code;
    }
    return code;
}

// On failure the message is already printed, code is set and the result is null, so the caller
// just returns code. On success code is left untouched.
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
    // Filters count from 1. The first test must stay: 0 would pass the size comparison and then
    // index before the first element.
    if (which < 1 || size_t(which) > scene.filters.size()) {
        error = path + ": the scene has " + std::to_string(scene.filters.size()) +
                " filters, not " + std::to_string(which);
        return nullptr;
    }
    // Points into scene.filters, so the caller must not add or remove filters while using it.
    return &scene.filters[size_t(which - 1)];
}

void ReportSceneEdit(const std::string& path, const Scene& before, const Scene& after,
                     const std::vector<std::string>& notes) {
    for (const std::string& n : notes) {
        std::fprintf(stderr, "tempomark: note: %s\n", Printable(n).c_str());
    }
    const std::string changes = DescribeChanges(before, after);
    if (changes.empty()) {
        std::printf("Nothing changed in %s\n", Printable(path).c_str());
    } else {
        // The changes are printed as they are, because Printable would turn their line breaks into
        // escapes; DescribeScene has already passed paths and track names through it.
        std::printf("Changed %s:\n%s", Printable(path).c_str(), changes.c_str());
    }
    // Warnings concern the whole resulting scene, so they are given even when the edit changed
    // nothing.
    PrintWarnings(SceneWarnings(after));
}

void AddFilterOption(CLI::App& command, int& which) {
    command.add_option("--filter", which, "Which filter (1 for the first)")
        ->check(CLI::PositiveNumber);
}

// The options keep references to the fields of s, so s must outlive the parsing of the command
// line. No checks are attached here, so the values still have to be validated where the settings
// are applied.
void AddSceneSettingsOptions(CLI::App& command, SceneSettings& s) {
    command.add_option("--rate", s.rate,
                       "Scene frame rate: 24, 25, 30, ... (dividing " +
                           std::to_string(TICKS_PER_SECOND) +
                           " ticks a second), or an NTSC rate such as 23.976 or 24000/1001, "
                           "counted as 24 (a movie runs at the exact rate)");
    command.add_option("--frames", s.frames, "Scene frame range FIRST-LAST (e.g. 1001-1100)");
    command.add_option("--current", s.current,
                       "Current frame (where `set` writes animated values)");
    command.add_option("--input", s.input,
                       "Input pattern (e.g. plates/shot.####.exr); \"\" for synthetic frames");
    command.add_option("--output", s.output, "Output pattern (e.g. out/shot.####.exr)");
    command.add_option("--frame-size", s.frameSize, "Size of synthetic frames: WIDTHxHEIGHT");
}

// The same lifetime rule holds for p as for the scene settings.
void AddFilterSettingsOptions(CLI::App& command, FilterSettings& p) {
    command.add_option("--start", p.start,
                       "Start time code HH:MM:SS:FF (e.g. 01:00:00:00), or from-plate: the "
                       "input's own time code and rate, read when rendering");
    command.add_option("--fps", p.fps,
                       "Frames a second at which the time code counts (default: the scene's "
                       "rate); 23.976, 29.97, ... count as 24, 30, ... non-drop");
    // This only records that the flag was given; the refusal has to come from the code that reads
    // p.dropFrame.
    command.add_flag("--drop-frame", p.dropFrame,
                     "Refused: the stamp counts non-drop time code only");
    command.add_option("--mode", p.mode, "What the stamp shows: timecode or value");
    command.add_option("--prefix", p.prefix, "Text before the value (at most 255 characters)");
    command.add_option("--value", p.value, "The number shown in value mode");
    command.add_option("--position", p.position, "Top-left corner of the stamp: X,Y in pixels");
    command.add_option("--anchor", p.anchor,
                       "Place the stamp's box on each frame: top-left, top-center, top-right, "
                       "center-left, center, center-right, bottom-left, bottom-center, "
                       "bottom-right");
    command.add_option("--margin", p.margin,
                       "The anchored box's distance from the frame's edges: pixels or percent of "
                       "the frame's height, one value or across,down (default 3%)");
    command.add_option("--size", p.size,
                       "Font height in pixels, or in percent of the frame's height (4%)");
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
