// `tempomark about`: the plug-in's about box opened as the host opens it, its
// texts printed, on a display until the person closes it, else closed with
// Enter, and its picture written when asked.
#include "app/commands/Command.h"

#include "app/SetupWindows.h"
#include "app/SnapshotFile.h"
#include "app/TextParsers.h"

#include <tempowin/automation.h>
#include <tempowin/display.h>
#include <tempowin/snapshot.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tempomark {

namespace {

struct AboutArgs {
    std::string snapshot;
    bool overwrite = false;
    bool display = false;
};

// The texts the box shows, top to bottom, as its controls hold them (the
// caption first; the logo and the frame hold none).
std::vector<std::string> TextsOf(HWND dialog) {
    std::vector<std::pair<LONG, std::string>> texts;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM context) -> BOOL {
            char text[256] = {};
            GetWindowTextA(child, text, sizeof text);
            RECT r{};
            GetWindowRect(child, &r);
            if (text[0] != '\0') {
                reinterpret_cast<std::vector<std::pair<LONG, std::string>>*>(context)->emplace_back(
                    r.top, text);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    std::stable_sort(texts.begin(), texts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    char caption[256] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    std::vector<std::string> out{caption};
    for (const auto& [top, text] : texts) {
        out.push_back(text);
    }
    return out;
}

// The about box of the plug-in's first class. Empty when it was done; else why not.
std::string ShowAbout(const PluginHost& plugin, const AboutArgs& a) {
    if (plugin.Classes().empty()) {
        return plugin.Path() + ": the library has no classes";
    }
    std::string error;
    const PluginClass& c = plugin.Classes()[0];
    FilterPtr filter = plugin.CreateFilter(c.idFirst, c.idSecond, error);
    if (!filter) {
        return error;
    }
    if (TempoDisplayIsOpen()) {
        // A person reads it and closes it: OK, Enter, Escape or the close box.
        return filter->ShowAboutBox(nullptr) == -1 ? "the about box could not be opened" : "";
    }
    tempowin::SnapshotImage image;
    bool taken = false;
    int result = 0;
    std::vector<std::string> texts;
    {
        tempowin::ScopedAutomation automation([&](HWND dialog, UINT event) {
            if (event == TEMPO_AUTOMATION_OPENED) {
                texts = TextsOf(dialog);
                if (!a.snapshot.empty()) {
                    taken = tempowin::SnapshotWindow(dialog, image);
                }
                TempoPressKey(dialog, VK_RETURN);
            }
            return true;
        });
        result = filter->ShowAboutBox(nullptr);
    }
    if (result != 1) {
        return "the about box did not open (it answered " + std::to_string(result) + ")";
    }
    for (const std::string& t : texts) {
        std::printf("%s\n", Printable(t).c_str());
    }
    if (a.snapshot.empty()) {
        return "";
    }
    if (!taken) {
        return "the about box could not be painted";
    }
    if (!WriteSnapshot(a.snapshot, image, a.overwrite, error)) {
        return error;
    }
    std::printf("Wrote %s\n", AbsolutePath(a.snapshot).c_str());
    return "";
}

int Run(const AboutArgs& a, const GlobalOptions& global) {
    int code = 0;
    auto plugin = LoadPlugin(global, code);
    if (!plugin) {
        return code;
    }
    std::string error;
    bool onDisplay = false;
    if (!OpenDisplayFor(!a.snapshot.empty(), a.display, onDisplay, error)) {
        return Complain(kExitFailed, error);
    }
    const std::string why = ShowAbout(*plugin, a);
    TempoCloseDisplay();
    return why.empty() ? 0 : Complain(kExitFailed, why);
}

} // namespace

Command AddAboutCommand(CLI::App& app, const GlobalOptions& global) {
    auto a = std::make_shared<AboutArgs>();
    CLI::App* about = app.add_subcommand(
        "about", "Open the plug-in's about box as the host does and print its texts: on a "
                 "display until it is closed, else closed with Enter.");
    about->add_option("--snapshot", a->snapshot,
                      "Write a picture of the about box as it appears (PNG, TIFF, ...)");
    about->add_flag("--overwrite", a->overwrite, "Replace the picture if it exists");
    about->add_flag("--display", a->display,
                    "Open the box on the display until it is closed, and fail when no display "
                    "can be opened (without --snapshot this happens anyway where DISPLAY or "
                    "WAYLAND_DISPLAY names one)");
    return {about, [a, &global] { return Run(*a, global); }};
}

} // namespace tempomark
