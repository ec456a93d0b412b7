// stamphost: a small host that loads TEMPOMARK.FLT as tempomark does and
// renders the comparison cases into frame files, lists the plug-in's dialogs,
// or prints the text metrics the stamp depends on. The same program builds
// for Windows (run under Wine) and for Linux on our Win32 subset.
#include "winhost/DialogLayout.h"
#include "winhost/FrameFile.h"
#include "winhost/MetricSweep.h"
#include "winhost/Platform.h"
#include "winhost/StampCases.h"
#include "winhost/StampHost.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace stamphost;

namespace {

// Runs one command per process: it lists the cases, renders them, prints the dialog layouts, shows
// one dialog, or prints the metric sweep. main checks the word and the argument count together,
// and what matches no command ends in Usage. The commands that need the plug-in load it through
// Open and stop with 3 if that fails. Otherwise 0 means success, 1 that the work itself failed,
// and 2 wrong usage.
int Usage() {
    std::fputs("usage: stamphost cases\n"
               "       stamphost render PLUGIN OUTDIR [CASE...]\n"
               "       stamphost dialogs PLUGIN\n"
               "       stamphost show about|setup PLUGIN\n"
               "       stamphost metrics [--no-glyphs] [FACE]\n",
               stderr);
    return 2;
}

// Prints the reason on failure and returns null, so callers need only test the pointer and choose
// the exit code.
std::unique_ptr<PluginLibrary> Open(const char* path) {
    std::string error;
    std::unique_ptr<PluginLibrary> plugin = PluginLibrary::Open(path, error);
    if (!plugin) {
        std::fprintf(stderr, "stamphost: %s\n", error.c_str());
    }
    return plugin;
}

int Render(const char* pluginPath, const std::string& outDir,
           const std::vector<std::string>& only) {
    std::unique_ptr<PluginLibrary> plugin = Open(pluginPath);
    if (!plugin) {
        return 3;
    }
    std::error_code made;
    // The error_code overload does not throw, and the result is not examined: a directory that
    // cannot be used shows up below as frames that cannot be written.
    std::filesystem::create_directories(outDir, made);
    int failed = 0, rendered = 0;
    for (const StampCase& c : StampCases()) {
        // An empty list selects every case; otherwise names must match exactly.
        if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end()) {
            continue;
        }
        std::string error;
        std::unique_ptr<Bitmap> frame = RenderCase(*plugin, c, error);
        // A failed case is counted and the loop goes on, so one run reports on all the chosen
        // cases.
        if (!frame) {
            std::fprintf(stderr, "stamphost: %s: %s\n", c.name.c_str(), error.c_str());
            ++failed;
        } else if (!WriteFrame(outDir + "/" + c.name, *frame)) {
            std::fprintf(stderr, "stamphost: %s: cannot write into %s\n", c.name.c_str(),
                         outDir.c_str());
            ++failed;
        } else {
            ++rendered;
        }
    }
    // The code page is process-wide state, so the run ends in 1252 whatever was set before.
    UseCodePage(1252);
    std::printf("stamphost: %d frames rendered into %s, %d failed\n", rendered, outDir.c_str(),
                failed);
    // Rendering nothing is a failure as well: a single CASE that matches no name gives 0 rendered
    // and 0 failed, and the exit code is 1.
    return failed == 0 && rendered > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return Usage();
    }
    if (args[0] == "cases" && args.size() == 1) {
        for (const StampCase& c : StampCases()) {
            std::printf("%s\n", c.name.c_str());
        }
        return 0;
    }
    if (args[0] == "render" && args.size() >= 3) {
        // args leaves out the program name, so argv[2] is args[1], the PLUGIN, and args[2] is
        // OUTDIR. With exactly three arguments begin() + 3 is end(), and the empty list means
        // every case.
        return Render(argv[2], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
    }
    if (args[0] == "dialogs" && args.size() == 2) {
        std::unique_ptr<PluginLibrary> plugin = Open(argv[2]);
        if (!plugin) {
            return 3;
        }
        return PrintDialogLayouts(stdout, *plugin) ? 0 : 1;
    }
    // A dialog as a person meets it: open until someone closes it.
    if (args[0] == "show" && args.size() == 3 && (args[1] == "about" || args[1] == "setup")) {
        std::unique_ptr<PluginLibrary> plugin = Open(argv[3]);
        // Declared after plugin, so it is destroyed before the library that created it.
        FilterPtr filter = plugin ? plugin->CreateFilter() : nullptr;
        if (!filter) {
            return 3;
        }
        const int result =
            args[1] == "about" ? filter->ShowAboutBox(NULL) : filter->ShowControl(NULL);
        std::printf("%s ended with %d\n", args[1].c_str(), result);
        std::fflush(stdout);
        // Only a negative result counts as failure; whichever way the dialog was closed, zero and
        // above exit with 0.
        return result < 0 ? 1 : 0;
    }
    if (args[0] == "metrics" && args.size() <= 3) {
        bool glyphs = true;
        std::string face;
        // The flag and the face may come in either order; of two faces, the later one is used.
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--no-glyphs") {
                glyphs = false;
            } else {
                face = args[i];
            }
        }
        std::vector<SweepFont> fonts = DefaultSweep();
        if (!face.empty()) {
            // The face must match exactly, including case; a name the default sweep does not hold
            // leaves no fonts.
            std::erase_if(fonts, [&](const SweepFont& f) { return f.face != face; });
        }
        return PrintSweep(stdout, fonts, glyphs) == 0 ? 0 : 1;
    }
    return Usage();
}
