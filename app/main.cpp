// tempomark: the command-line host. Renders image sequences through the
// Tempomark filter, keeps scenes, and tells what the plug-in holds.
#include "app/AboutCommand.h"
#include "app/FarmCommand.h"
#include "app/FramePattern.h"
#include "app/ImageIO.h"
#include "app/PluginHost.h"
#include "app/RenderJob.h"
#include "app/Scene.h"
#include "app/SceneBinding.h"
#include "app/SetupScript.h"
#include "app/TimecodeRecord.h"

#include <tempohost/BitmapManager.h>
#include <tempohost/HostProcess.h>
#include <tempohost/Interface.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tempomark;

namespace {

// Exit codes, as the README lists them.
constexpr int kExitFailed = 1; // a frame or a file could not be done
constexpr int kExitUsage = 2;  // the command line or the scene is wrong
constexpr int kExitPlugin = 3; // the plug-in is missing or is not ours

std::atomic<bool> cancelRequested{false};

extern "C" void OnSignal(int sig) {
    cancelRequested = true;
    std::signal(sig, SIG_DFL); // a second interrupt ends the program at once
}

int Complain(int code, const std::string& message) {
    std::fprintf(stderr, "tempomark: %s\n", message.c_str());
    return code;
}

// The plain settings of a time-code filter, as options of `scene new` and `scene set`.
struct PlainSettings {
    std::optional<std::string> start, mode, prefix, value, position, size, textColor, backColor,
        box, font, weight, italic;
    std::optional<int> fps;

    void Add(CLI::App* app) {
        app->add_option("--start", start, "Start time code HH:MM:SS:FF (e.g. 01:00:00:00)");
        app->add_option("--fps", fps, "Frames a second at which the time code counts");
        app->add_option("--mode", mode, "What the stamp shows: timecode or value");
        app->add_option("--prefix", prefix, "Text before the value (at most 255 characters)");
        app->add_option("--value", value, "The number shown in value mode");
        app->add_option("--position", position, "Top-left corner of the stamp: X,Y in pixels");
        app->add_option("--size", size, "Font height in pixels");
        app->add_option("--text-color", textColor, "Text colour: #RRGGBB or R,G,B (0-255)");
        app->add_option("--back-color", backColor, "Box colour: #RRGGBB or R,G,B (0-255)");
        app->add_option("--box", box, "Draw the box behind the text: on or off");
        app->add_option("--font", font, "Font face (e.g. Arial; at most 31 characters)");
        app->add_option(
            "--weight", weight,
            "Font weight: 1-1000, or thin, light, normal, medium, semibold, bold, black");
        app->add_option("--italic", italic, "Italic: on or off");
    }
    bool Any() const {
        return start || mode || prefix || value || position || size || textColor || backColor ||
               box || font || weight || italic || fps;
    }
};

// The scene's own settings, as options of `scene new` and `scene set`.
struct SceneSettings {
    std::optional<int> rate, current;
    std::optional<std::string> frames, input, output, frameSize;

    void Add(CLI::App* app) {
        app->add_option("--rate", rate, "Scene frame rate (frames a second; divides 4800)");
        app->add_option("--frames", frames, "Scene frame range FIRST-LAST (e.g. 1001-1100)");
        app->add_option("--current", current, "Current frame (where `set` writes animated values)");
        app->add_option("--input", input,
                        "Input pattern (e.g. plates/shot.####.exr); \"\" for synthetic frames");
        app->add_option("--output", output, "Output pattern (e.g. out/shot.####.exr)");
        app->add_option("--frame-size", frameSize, "Size of synthetic frames: WIDTHxHEIGHT");
    }
};

bool OnOff(const std::string& text, const char* what, bool& v, std::string& error) {
    if (text == "on" || text == "yes" || text == "1" || text == "true") {
        v = true;
    } else if (text == "off" || text == "no" || text == "0" || text == "false") {
        v = false;
    } else {
        error = std::string(what) + " takes on or off, not \"" + text + "\"";
        return false;
    }
    return true;
}

bool ParseInt(const std::string& text, long long lo, long long hi, long long& v) {
    char* end = nullptr;
    errno = 0;
    v = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && end == text.c_str() + text.size() && errno == 0 && v >= lo && v <= hi;
}

bool ParseTimecode(const std::string& text, LONG parts[4], std::string& error) {
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t colon = text.find(':', start);
        if ((i < 3) != (colon != std::string::npos)) {
            break;
        }
        long long v;
        if (!ParseInt(text.substr(start, i < 3 ? colon - start : std::string::npos), 0, INT32_MAX,
                      v)) {
            break;
        }
        parts[i] = LONG(v);
        if (i == 3) {
            return true;
        }
        start = colon + 1;
    }
    error = "\"" + text + "\" is not a time code; write HH:MM:SS:FF, such as 01:00:00:00";
    return false;
}

bool ParseFloat(const std::string& text, const char* what, float& v, std::string& error) {
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(float(d))) {
        error = std::string(what) + " takes a number, not \"" + text + "\"";
        return false;
    }
    v = float(d);
    return true;
}

// Applies the plain settings to a time-code filter's entry in a scene.
bool ApplyPlain(const PlainSettings& p, SceneFilter& f, int32_t currentTime, std::string& error) {
    auto rec = ReadRecord(f.config);
    if (!IsTimecodeFilter(f) || !rec) {
        error = "the filter is not a Tempomark time-code filter with a valid record";
        return false;
    }
    TimecodeConfig& c = *rec;
    const auto animated = [&](const char* track, const std::string& text) {
        std::vector<uint32_t> bits;
        const TrackInfo* info = FindTrackInfo(track);
        if (!ParseTrackValue(*info, text, bits, error)) {
            return false;
        }
        SetAnimated(f, c, *info, bits, currentTime);
        return true;
    };
    if (p.start) {
        LONG parts[4];
        if (!ParseTimecode(*p.start, parts, error)) {
            return false;
        }
        c.startHours = parts[0];
        c.startMinutes = parts[1];
        c.startSeconds = parts[2];
        c.startFrames = parts[3];
    }
    if (p.fps) {
        if (*p.fps < 1 || *p.fps > 1000) {
            error = "--fps takes 1 to 1000 frames a second";
            return false;
        }
        c.framesPerSecond = *p.fps;
    }
    if (p.mode) {
        if (*p.mode == "timecode") {
            c.showValue = 0;
        } else if (*p.mode == "value") {
            c.showValue = 1;
        } else {
            error = "--mode takes timecode or value, not \"" + *p.mode + "\"";
            return false;
        }
    }
    if (p.prefix) {
        if (p.prefix->size() > 255 || p.prefix->find('\0') != std::string::npos) {
            error = "the prefix has at most 255 characters";
            return false;
        }
        std::memset(c.prefix, 0, sizeof c.prefix);
        std::memcpy(c.prefix, p.prefix->data(), p.prefix->size());
    }
    if (p.value) {
        float v;
        if (!ParseFloat(*p.value, "--value", v, error) || !animated("Value", *p.value)) {
            return false;
        }
    }
    if (p.position) {
        const size_t comma = p.position->find(',');
        if (comma == std::string::npos) {
            error = "--position takes X,Y in pixels, such as 100,50";
            return false;
        }
        if (!animated("X", p.position->substr(0, comma)) ||
            !animated("Y", p.position->substr(comma + 1))) {
            return false;
        }
    }
    if (p.size) {
        float v;
        if (!ParseFloat(*p.size, "--size", v, error) || !animated("Size", *p.size)) {
            return false;
        }
        if (!(std::fabs(v) < 2147483648.0f)) {
            error = "--size is out of range";
            return false;
        }
        c.logFont.lfHeight = LONG(v);
    }
    if (p.textColor && !animated("Text Color", *p.textColor)) {
        return false;
    }
    if (p.backColor && !animated("Back Color", *p.backColor)) {
        return false;
    }
    if (p.box) {
        bool on;
        if (!OnOff(*p.box, "--box", on, error)) {
            return false;
        }
        c.useBackground = on ? 1 : 0;
    }
    if (p.font) {
        if (p.font->empty() || p.font->size() >= LF_FACESIZE) {
            error = "the font face has 1 to 31 characters";
            return false;
        }
        std::memset(c.logFont.lfFaceName, 0, sizeof c.logFont.lfFaceName);
        std::memcpy(c.logFont.lfFaceName, p.font->data(), p.font->size());
    }
    if (p.weight) {
        static const std::pair<const char*, int> names[] = {
            {"thin", 100},   {"light", 300},    {"normal", 400}, {"regular", 400},
            {"medium", 500}, {"semibold", 600}, {"bold", 700},   {"black", 900}};
        long long w = -1;
        for (const auto& [name, value] : names) {
            if (*p.weight == name) {
                w = value;
            }
        }
        if (w < 0 && !ParseInt(*p.weight, 1, 1000, w)) {
            error = "--weight takes 1-1000 or a name such as bold, not \"" + *p.weight + "\"";
            return false;
        }
        c.logFont.lfWeight = LONG(w);
    }
    if (p.italic) {
        bool on;
        if (!OnOff(*p.italic, "--italic", on, error)) {
            return false;
        }
        c.logFont.lfItalic = on ? 1 : 0;
    }
    f.config = RecordBytes(c);
    return true;
}

bool ApplySceneSettings(const SceneSettings& s, Scene& scene, std::string& error) {
    if (s.rate) {
        if (*s.rate < 1 || *s.rate > 4800 || 4800 % *s.rate != 0) {
            error = "--rate must divide 4800 ticks a second evenly (24, 25, 30, 48, 50, 60, ...)";
            return false;
        }
        scene.frameRate = *s.rate;
    }
    if (s.frames) {
        std::string why;
        const size_t dash = s.frames->find('-', 1);
        long long a, b;
        if (dash == std::string::npos || !ParseInt(s.frames->substr(0, dash), -1e8, 1e8, a) ||
            !ParseInt(s.frames->substr(dash + 1), -1e8, 1e8, b) || b < a) {
            error = "--frames takes a range FIRST-LAST, such as 1001-1100";
            return false;
        }
        scene.firstFrame = int(a);
        scene.lastFrame = int(b);
        if (!s.current) {
            scene.currentFrame = std::clamp(scene.currentFrame, scene.firstFrame, scene.lastFrame);
        }
    }
    if (s.current) {
        scene.currentFrame = *s.current;
    }
    const long long limit = INT32_MAX / (4800 / scene.frameRate);
    for (long long f :
         {(long long)scene.firstFrame, (long long)scene.lastFrame, (long long)scene.currentFrame}) {
        if (f < -limit || f > limit) {
            error = "frame " + std::to_string(f) + " is beyond the host's time range at " +
                    std::to_string(scene.frameRate) + " frames a second";
            return false;
        }
    }
    if (s.input) {
        scene.input = *s.input;
    }
    if (s.output) {
        scene.output = *s.output;
    }
    if (s.frameSize) {
        const size_t x = s.frameSize->find('x');
        long long w, h;
        if (x == std::string::npos || !ParseInt(s.frameSize->substr(0, x), 1, 65535, w) ||
            !ParseInt(s.frameSize->substr(x + 1), 1, 65535, h)) {
            error = "--frame-size takes WIDTHxHEIGHT, such as 1920x1080";
            return false;
        }
        scene.width = int(w);
        scene.height = int(h);
    }
    for (const std::string* p : {&scene.input, &scene.output}) {
        if (!p->empty() && !FramePattern::Parse(*p, error)) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<PluginHost> LoadPlugin(const std::string& given, int& code) {
    std::string error;
    const std::string path = FindPlugin(given, error);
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

// The embedded default: what `tempomark render` shows with nothing given.
bool MakeDefaultScene(const PluginHost& plugin, Scene& scene, std::string& error) {
    scene = Scene();
    scene.frameRate = 24;
    scene.firstFrame = 0;
    scene.lastFrame = 47;
    scene.currentFrame = 0;
    scene.width = 1920;
    scene.height = 1080;
    SceneFilter f;
    if (!NewTimecodeEntry(plugin, f, error)) {
        return false;
    }
    PlainSettings p;
    p.start = "01:00:00:00";
    p.fps = 24;
    p.size = "120";
    p.position = "120,860";
    p.textColor = "#FFFFFF";
    p.backColor = "#202020";
    p.box = "on";
    p.font = "Arial";
    p.weight = "bold";
    if (!ApplyPlain(p, f, 0, error)) {
        return false;
    }
    // The stamp glides across the frame: keys on X at the first and last frames.
    if (SceneTrack* x = f.FindTrack("X")) {
        x->keys = {SceneKey{0, {120u}, "linear"}, SceneKey{47 * 200, {1100u}, "linear"}};
    }
    scene.filters.push_back(std::move(f));
    return true;
}

std::string FreshDefaultFolder() {
    std::error_code ec;
    for (int i = 1; i < 1000; ++i) {
        const std::string name =
            i == 1 ? "tempomark-default" : "tempomark-default-" + std::to_string(i);
        if (!fs::exists(name, ec) || (fs::is_directory(name, ec) && fs::is_empty(name, ec))) {
            return name;
        }
    }
    return "tempomark-default";
}

std::string Resolve(const std::string& pattern, const fs::path& base) {
    if (pattern.empty() || fs::path(pattern).is_absolute() || base.empty()) {
        return pattern;
    }
    return (base / pattern).lexically_normal().string();
}

struct RenderArgs {
    std::string scene, input, output, frames, outputDir;
    int jobs = 0;
    bool overwrite = false, skipExisting = false, keepGoing = false, quiet = false;
};

int RunRenderCommand(const RenderArgs& a, const std::string& pluginPath) {
    std::string error;
    Scene scene;
    fs::path base;
    bool haveScene = false;
    bool embedded = false;
    if (!a.scene.empty()) {
        auto loaded = LoadScene(a.scene, error);
        if (!loaded) {
            return Complain(kExitUsage, error);
        }
        scene = std::move(*loaded);
        base = fs::path(a.scene).parent_path();
        haveScene = true;
    }
    std::vector<int> frames;
    if (!a.frames.empty()) {
        auto list = ParseFrameList(a.frames, error);
        if (!list) {
            return Complain(kExitUsage, error);
        }
        frames = std::move(*list);
    }
    RenderOptions o;
    o.input = !a.input.empty() ? a.input : Resolve(scene.input, base);
    o.output = !a.output.empty() ? a.output : Resolve(haveScene ? scene.output : "", base);
    if (!haveScene && a.input.empty()) {
        embedded = true;
    }
    if (!a.outputDir.empty() || (embedded && a.output.empty())) {
        std::string dir = a.outputDir;
        if (dir.empty()) {
            dir = FreshDefaultFolder();
        }
        const std::string name =
            o.output.empty() ? "frame.####.png" : fs::path(o.output).filename().string();
        o.output = (fs::path(dir) / name).string();
    }
    if (!haveScene && !embedded && frames.empty()) {
        // No range given: the frames of the input pattern found on disk.
        auto in = FramePattern::Parse(o.input, error);
        if (!in) {
            return Complain(kExitUsage, error);
        }
        frames = in->HasFrameField() ? FindFrames(*in) : std::vector<int>{1};
        if (frames.empty()) {
            return Complain(kExitFailed, "no input frames match \"" + o.input +
                                             "\"; give the range with --frames");
        }
    }
    // A scene without filters passes frames through and needs no plug-in.
    std::unique_ptr<PluginHost> plugin;
    if (!haveScene || !scene.filters.empty()) {
        int code = 0;
        plugin = LoadPlugin(pluginPath, code);
        if (!plugin) {
            return code;
        }
    }
    if (embedded) {
        if (!MakeDefaultScene(*plugin, scene, error)) {
            return Complain(kExitPlugin, error);
        }
    } else if (!haveScene) {
        // Plain -i/-o: one time-code filter with the plug-in's own defaults.
        scene = Scene();
        SceneFilter f;
        if (!NewTimecodeEntry(*plugin, f, error)) {
            return Complain(kExitPlugin, error);
        }
        scene.filters.push_back(std::move(f));
        scene.firstFrame = *std::min_element(frames.begin(), frames.end());
        scene.lastFrame = *std::max_element(frames.begin(), frames.end());
    }
    if (frames.empty()) {
        for (int f = scene.firstFrame; f <= scene.lastFrame; ++f) {
            frames.push_back(f);
        }
    }
    const long long limit = INT32_MAX / (4800 / scene.frameRate);
    for (int f : frames) {
        if (f < -limit || f > limit) {
            return Complain(kExitUsage, "frame " + std::to_string(f) +
                                            " is beyond the host's time range at " +
                                            std::to_string(scene.frameRate) + " frames a second");
        }
    }
    o.frames = frames;
    o.jobFirstFrame = scene.firstFrame;
    o.jobLastFrame = scene.lastFrame;
    o.frameRate = scene.frameRate;
    o.width = scene.width;
    o.height = scene.height;
    o.workers = a.jobs > 0 ? a.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    o.overwrite = a.overwrite;
    o.keepGoing = a.keepGoing;
    o.quiet = a.quiet;
    o.progress = !a.quiet && isatty(STDERR_FILENO);
    o.cancel = &cancelRequested;
    ResumePlan resumed;
    if (a.skipExisting) {
        resumed = SkipCompleteOutputs(o);
        if (!a.quiet) {
            for (const auto& [frame, why] : resumed.redo) {
                std::fprintf(stderr,
                             "tempomark: frame %d: the output is incomplete (%s); "
                             "rendering it again\n",
                             frame, why.c_str());
            }
            if (resumed.temporariesRemoved > 0) {
                std::fprintf(stderr,
                             "tempomark: removed %d hidden temporaries left by an interrupted "
                             "run\n",
                             resumed.temporariesRemoved);
            }
        }
        if (o.frames.empty()) {
            if (!a.quiet) {
                std::printf("Nothing to render: all %zu outputs are complete\n",
                            resumed.complete.size());
            }
            return 0;
        }
    }

    HostInterface* ip = GetHostInterface();
    ip->SetFrameRate(scene.frameRate);
    ip->SetTime(TimeValue(ip->GetTicksPerFrame() * scene.currentFrame));
    std::vector<FilterPtr> filters;
    if (plugin && !BindScene(scene, *plugin, filters, error)) {
        return Complain(kExitUsage,
                        (a.scene.empty() ? std::string("scene") : a.scene) + ": " + error);
    }
    if (const std::string why = CheckRenderPlan(o); !why.empty()) {
        return Complain(kExitFailed, why);
    }
    std::vector<ImageFilter*> chain;
    for (const FilterPtr& f : filters) {
        chain.push_back(f.get());
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const RenderResult r = RunRender(o, chain);
    filters.clear();
    if (r.exitCode == 0 && !a.quiet) {
        const fs::path outDir = fs::path(o.output).parent_path();
        std::printf("Rendered %d frames to %s", r.stats.written,
                    (outDir.empty() ? std::string(".") : outDir.string()).c_str());
        if (!resumed.complete.empty()) {
            std::printf("; %zu were complete already", resumed.complete.size());
        }
        std::printf("\n");
    }
    return r.exitCode;
}

int RunInfo(const std::string& pluginPath) {
    int code = 0;
    auto plugin = LoadPlugin(pluginPath, code);
    if (!plugin) {
        return code;
    }
    const uint32_t v = plugin->Version();
    std::printf("Plug-in:     %s\n", plugin->Path().c_str());
    std::printf("Description: %s\n", Printable(plugin->Description()).c_str());
    std::printf("Version:     0x%08X (%u.%u.%u)\n", v, v >> 16, (v >> 8) & 0xFF, v & 0xFF);
    std::printf("Classes:     %zu\n", plugin->Classes().size());
    for (size_t i = 0; i < plugin->Classes().size(); ++i) {
        const PluginClass& c = plugin->Classes()[i];
        std::printf("Class %zu: \"%s\", category \"%s\", kind 0x%08X, id (%s, %s)%s\n", i,
                    Printable(c.name).c_str(), Printable(c.category).c_str(), c.kind,
                    HexWord(c.idFirst).c_str(), HexWord(c.idSecond).c_str(),
                    c.isPublic ? "" : ", not public");
        std::string error;
        FilterPtr f = plugin->CreateFilter(c.idFirst, c.idSecond, error);
        if (!f) {
            std::printf("  (no filter: %s)\n", error.c_str());
            continue;
        }
        const auto text = [](const char* s) {
            return s == nullptr ? std::string("(none)")
                                : Printable(std::string(s, strnlen(s, 255)));
        };
        std::printf("  filter name:   %s\n", text(f->FilterName()).c_str());
        std::printf("  author:        %s\n", text(f->FilterAuthor()).c_str());
        std::printf("  copyright:     %s\n", text(f->FilterCopyright()).c_str());
        std::printf("  info words:    0x%08X, %u\n", f->InfoWordA(), f->InfoWordB());
        std::printf("  configuration: %u bytes\n", f->EvaluateConfigure());
        std::printf("  channels:      0x%08X\n", f->ChannelsRequired());
    }
    return 0;
}

struct SetupArgs {
    std::string scene, stepsFile, snapshot;
    std::vector<std::string> steps;
    int filter = 1;
    bool overwrite = false;
};

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The host's main window, over which the dialog opens; there is no screen.
HWND MakeMainWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = MainWindowProc;
    wc.lpszClassName = "TempomarkMain";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "TempomarkMain", "tempomark", WS_OVERLAPPED | WS_VISIBLE, 0, 0,
                           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                           nullptr, nullptr, nullptr);
}

int RunSetupCommand(const SetupArgs& a, const std::string& pluginPath) {
    std::string error;
    std::vector<SetupStep> steps;
    if (!a.stepsFile.empty()) {
        std::ifstream in(a.stepsFile);
        if (!in) {
            return Complain(kExitUsage, a.stepsFile + ": cannot read the steps");
        }
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        auto parsed = ParseSetupSteps(lines, a.stepsFile, error);
        if (!parsed) {
            return Complain(kExitUsage, error);
        }
        steps = std::move(*parsed);
    }
    const bool fileEnded = !steps.empty() && (steps.back().kind == SetupStep::Kind::Ok ||
                                              steps.back().kind == SetupStep::Kind::Cancel);
    if (auto parsed = ParseSetupSteps(a.steps, "--step", error)) {
        if (fileEnded && !parsed->empty()) {
            return Complain(kExitUsage, "--step: nothing may follow the steps file's ok or cancel");
        }
        steps.insert(steps.end(), parsed->begin(), parsed->end());
    } else {
        return Complain(kExitUsage, error);
    }

    std::error_code ec;
    if (!a.snapshot.empty() && !a.overwrite && fs::exists(a.snapshot, ec)) {
        return Complain(kExitFailed,
                        a.snapshot + ": the file exists; use --overwrite to replace it");
    }
    auto loaded = LoadScene(a.scene, error);
    if (!loaded) {
        return Complain(kExitUsage, error);
    }
    Scene scene = std::move(*loaded);
    if (size_t(a.filter) > scene.filters.size()) {
        return Complain(kExitUsage, a.scene + ": the scene has " +
                                        std::to_string(scene.filters.size()) + " filters, not " +
                                        std::to_string(a.filter));
    }
    int code = 0;
    auto plugin = LoadPlugin(pluginPath, code);
    if (!plugin) {
        return code;
    }
    HostInterface* ip = GetHostInterface();
    ip->SetFrameRate(scene.frameRate);
    ip->SetAnimRange(Interval(ip->GetTicksPerFrame() * scene.firstFrame,
                              ip->GetTicksPerFrame() * scene.lastFrame));
    ip->SetTime(TimeValue(ip->GetTicksPerFrame() * scene.currentFrame));
    std::vector<FilterPtr> filters;
    if (!BindScene(scene, *plugin, filters, error)) {
        return Complain(kExitUsage, a.scene + ": " + error);
    }
    ImageFilter& filter = *filters[size_t(a.filter - 1)];

    HWND main = MakeMainWindow();
    theHostManager.SetAppWnd(main);
    tempowin::SnapshotImage picture;
    bool pictured = false;
    const SetupRun run = RunSetupSteps(filter, main, steps, [&](HWND dialog) {
        if (!a.snapshot.empty()) {
            pictured = tempowin::SnapshotWindow(dialog, picture);
        }
    });
    theHostManager.SetAppWnd(nullptr);
    DestroyWindow(main);
    if (run.result == -1) {
        return Complain(kExitFailed, "the filter's setup dialog could not be opened");
    }
    if (!run.error.empty()) {
        return Complain(kExitFailed, run.error + "; the dialog was cancelled and the scene "
                                                 "left as it was");
    }
    // Cancel keeps the record, but edits already made to tracks stay: save either way.
    SceneFilter& entry = scene.filters[size_t(a.filter - 1)];
    if (!CaptureFilter(filter, entry, error)) {
        return Complain(kExitFailed, error);
    }
    if (run.movedTime) {
        scene.currentFrame = run.frame;
    }
    filters.clear();
    if (!SaveScene(a.scene, scene, error)) {
        return Complain(kExitFailed, error);
    }
    std::printf("Setup closed with %s; saved %s\n", run.result == 1 ? "OK" : "Cancel",
                a.scene.c_str());
    if (!a.snapshot.empty()) {
        if (!pictured) {
            return Complain(kExitFailed, "the setup dialog could not be painted");
        }
        if (!WriteSnapshot(a.snapshot, picture, a.overwrite, error)) {
            return Complain(kExitFailed, error);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    KeepFrameAllocationsWarm();
    ConfigureImageLibrary();

    CLI::App app{"tempomark: burns a running time code or an animated value into image "
                 "sequences through the Tempomark filter."};
    app.require_subcommand(1);
    std::string pluginPath;
    app.add_option("--plugin", pluginPath,
                   "The plug-in library (default: TEMPOMARK.FLT beside the program, or "
                   "$TEMPOMARK_PLUGIN)");

    RenderArgs ra;
    CLI::App* render = app.add_subcommand(
        "render", "Render frames through a scene's filters. With no scene and no input, renders "
                  "the embedded default: a 48-frame synthetic clip with an animated time code.");
    render->add_option("scene", ra.scene, "Scene file (JSON); see `tempomark scene`");
    render->add_option("-i,--input", ra.input,
                       "Input pattern: plates/shot.####.exr or plates/shot.%04d.exr");
    render->add_option("-o,--output", ra.output, "Output pattern: out/shot.####.exr");
    render->add_option("--frames", ra.frames, "Frames to render: 1001-1100, 1-99x2, 5,7,9");
    render->add_option("--output-dir", ra.outputDir,
                       "Folder for the outputs (the default clip's "
                       "folder, or where -o's file names go)");
    render
        ->add_option("-j,--jobs", ra.jobs,
                     "Frames decoded and encoded at once (default: all cores)")
        ->check(CLI::Range(1, 1024));
    CLI::Option* overwriteFlag =
        render->add_flag("--overwrite", ra.overwrite, "Replace outputs that exist");
    render
        ->add_flag("--skip-existing", ra.skipExisting,
                   "Render only the outputs that are missing or incomplete (zero-length or "
                   "unreadable), as a rerun of an interrupted job or a retried chunk does")
        ->excludes(overwriteFlag);
    render->add_flag("--keep-going", ra.keepGoing,
                     "Report an unreadable input frame and go on with the next");
    render->add_flag("-q,--quiet", ra.quiet, "No progress bar and no summary");

    CLI::App* scene = app.add_subcommand("scene", "Create, edit and show scene files.");
    scene->require_subcommand(1);

    std::string newPath;
    bool force = false;
    SceneSettings newScene;
    PlainSettings newPlain;
    CLI::App* sceneNew = scene->add_subcommand("new", "Create a scene with one Tempomark filter.");
    sceneNew->add_option("file", newPath, "Scene file to create")->required();
    sceneNew->add_flag("--force", force, "Replace the file if it exists");
    newScene.Add(sceneNew);
    newPlain.Add(sceneNew);

    std::string setPath;
    int setFilter = 1;
    SceneSettings setScene;
    PlainSettings setPlain;
    CLI::App* sceneSet = scene->add_subcommand(
        "set", "Change a scene's settings and its filter's plain settings. An animated setting "
               "(position, size, colours, value) is set at the current frame: the track's value "
               "when it has no keys, else a key there.");
    sceneSet->add_option("file", setPath, "Scene file")->required();
    sceneSet->add_option("--filter", setFilter, "Which filter (1 for the first)")
        ->check(CLI::PositiveNumber);
    setScene.Add(sceneSet);
    setPlain.Add(sceneSet);

    std::string keyPath, keyTrack, keyValue, keyInterp = "linear";
    int keyFrame = 0, keyFilter = 1;
    bool keyRemove = false;
    CLI::App* sceneKey = scene->add_subcommand(
        "key", "Set or remove a key on one of the six tracks, in the track's own units.");
    sceneKey->add_option("file", keyPath, "Scene file")->required();
    sceneKey
        ->add_option("--track", keyTrack,
                     "X, Y, text-color, back-color, size or value (or the track's name)")
        ->required();
    sceneKey->add_option("--frame", keyFrame, "Frame of the key")->required();
    sceneKey->add_option("--value", keyValue,
                         "Pixels for X and Y, #RRGGBB or R,G,B for colours, a number otherwise; "
                         "bits:0x... for raw 32-bit patterns");
    sceneKey->add_option("--interpolation", keyInterp, "linear, constant or smooth");
    sceneKey->add_flag("--remove", keyRemove, "Remove the key at this frame");
    sceneKey->add_option("--filter", keyFilter, "Which filter (1 for the first)")
        ->check(CLI::PositiveNumber);

    std::string showPath;
    CLI::App* sceneShow = scene->add_subcommand("show", "Print a scene in plain words.");
    sceneShow->add_option("file", showPath, "Scene file")->required();

    CLI::App* infoCmd = app.add_subcommand(
        "info", "Print the plug-in's description, version, classes and what each filter reports.");

    SetupArgs sa;
    CLI::App* setup = app.add_subcommand(
        "setup", "Run a filter's setup dialog with scripted edits and save the scene. Edits take "
                 "the dialog's own path: animated values are written into their tracks at the "
                 "current frame, and OK keeps the plain settings (Cancel puts them back).");
    setup->add_option("scene", sa.scene, "Scene file")->required();
    setup->add_option("--filter", sa.filter, "Which filter (1 for the first)")
        ->check(CLI::PositiveNumber);
    setup->add_option("--steps", sa.stepsFile, "A file of steps, one a line");
    setup
        ->add_option("--step", sa.steps,
                     "A step, after those of --steps (repeatable): set FIELD TEXT, drag SPINNER "
                     "STEPS [cancel], color text|back COLOUR [cancel], font FACE [height=N] "
                     "[weight=N] [italic] ... | font cancel, tick box|value [on|off], frame N, "
                     "ok, cancel. Without ok or cancel, OK is pressed at the end.")
        ->allow_extra_args(false);
    setup->add_option("--snapshot", sa.snapshot,
                      "Write a picture of the dialog as it stands after the edits, just before "
                      "OK or Cancel (PNG, TIFF, ...)");
    setup->add_flag("--overwrite", sa.overwrite, "Replace the picture if it exists");

    std::string aboutSnapshot;
    bool aboutOverwrite = false;
    CLI::App* aboutCmd = app.add_subcommand(
        "about", "Open the plug-in's about box as the host does, and close it with Enter.");
    aboutCmd->add_option("--snapshot", aboutSnapshot,
                         "Write a picture of the about box as it appears (PNG, TIFF, ...)");
    aboutCmd->add_flag("--overwrite", aboutOverwrite, "Replace the picture if it exists");

    FarmArgs farm;
    AddFarmCommand(app, farm);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : kExitUsage;
    }

    std::string error;
    if (render->parsed()) {
        return RunRenderCommand(ra, pluginPath);
    }
    if (farm.farm->parsed()) {
        return RunFarmCommand(farm, pluginPath);
    }
    if (infoCmd->parsed()) {
        return RunInfo(pluginPath);
    }
    if (setup->parsed()) {
        return RunSetupCommand(sa, pluginPath);
    }
    if (aboutCmd->parsed()) {
        int code = 0;
        auto plugin = LoadPlugin(pluginPath, code);
        if (!plugin) {
            return code;
        }
        code = RunAbout(*plugin, aboutSnapshot, aboutOverwrite, error);
        return code == 0 ? 0 : Complain(kExitFailed, error);
    }
    if (sceneNew->parsed()) {
        std::error_code ec;
        if (!force && fs::exists(newPath, ec)) {
            return Complain(kExitFailed, newPath + ": the scene exists; use --force to replace it");
        }
        int code = 0;
        auto plugin = LoadPlugin(pluginPath, code);
        if (!plugin) {
            return code;
        }
        Scene s;
        s.output = "out/frame.####.png";
        SceneFilter f;
        if (!NewTimecodeEntry(*plugin, f, error)) {
            return Complain(kExitPlugin, error);
        }
        s.filters.push_back(std::move(f));
        if (!ApplySceneSettings(newScene, s, error) ||
            !ApplyPlain(newPlain, s.filters[0], (4800 / s.frameRate) * s.currentFrame, error)) {
            return Complain(kExitUsage, error);
        }
        if (!SaveScene(newPath, s, error)) {
            return Complain(kExitFailed, error);
        }
        return 0;
    }
    if (sceneSet->parsed() || sceneKey->parsed() || sceneShow->parsed()) {
        const std::string& path = sceneSet->parsed()   ? setPath
                                  : sceneKey->parsed() ? keyPath
                                                       : showPath;
        auto s = LoadScene(path, error);
        if (!s) {
            return Complain(kExitUsage, error);
        }
        if (sceneShow->parsed()) {
            std::fputs(DescribeScene(*s).c_str(), stdout);
            return 0;
        }
        const int which = sceneSet->parsed() ? setFilter : keyFilter;
        const bool needsFilter = sceneKey->parsed() || setPlain.Any();
        if (needsFilter && size_t(which) > s->filters.size()) {
            return Complain(kExitUsage, path + ": the scene has " +
                                            std::to_string(s->filters.size()) + " filters, not " +
                                            std::to_string(which));
        }
        if (sceneSet->parsed()) {
            if (!ApplySceneSettings(setScene, *s, error) ||
                (setPlain.Any() && !ApplyPlain(setPlain, s->filters[size_t(which - 1)],
                                               (4800 / s->frameRate) * s->currentFrame, error))) {
                return Complain(kExitUsage, path + ": " + error);
            }
        } else {
            SceneFilter& f = s->filters[size_t(which - 1)];
            SceneTrack* t = f.FindTrack(keyTrack);
            const TrackInfo* info = FindTrackInfo(keyTrack);
            if (t == nullptr && info != nullptr) {
                t = f.FindTrack(info->name);
            }
            if (t == nullptr) {
                return Complain(kExitUsage,
                                path + ": the filter has no track \"" + keyTrack + "\"");
            }
            const long long time = (4800LL / s->frameRate) * keyFrame;
            if (time < INT32_MIN || time > INT32_MAX) {
                return Complain(kExitUsage, "frame " + std::to_string(keyFrame) +
                                                " is beyond the host's time range");
            }
            const auto at = std::find_if(t->keys.begin(), t->keys.end(),
                                         [&](const SceneKey& k) { return k.time >= time; });
            if (keyRemove) {
                if (at == t->keys.end() || at->time != time) {
                    return Complain(kExitUsage, path + ": the track \"" + t->name +
                                                    "\" has no key at frame " +
                                                    std::to_string(keyFrame));
                }
                t->keys.erase(at);
            } else {
                if (keyValue.empty()) {
                    return Complain(kExitUsage, "give the key's value with --value");
                }
                if (keyInterp != "linear" && keyInterp != "constant" && keyInterp != "smooth") {
                    return Complain(kExitUsage, "--interpolation takes linear, constant or smooth");
                }
                std::vector<uint32_t> bits;
                const TrackInfo generic{t->name.c_str(), "", t->idFirst, t->idSecond,
                                        t->kind.c_str()};
                if (!ParseTrackValue(info != nullptr && IsTimecodeFilter(f) ? *info : generic,
                                     keyValue, bits, error)) {
                    return Complain(kExitUsage, error);
                }
                SceneKey key{int32_t(time), bits, keyInterp};
                if (at != t->keys.end() && at->time == time) {
                    *at = key;
                } else {
                    t->keys.insert(at, key);
                }
            }
        }
        if (!SaveScene(path, *s, error)) {
            return Complain(kExitFailed, error);
        }
        return 0;
    }
    return 0;
}
